/*
 * Opens libcurl at run time and hands out its functions as one table of pointers shared by the
 * whole process. The first call that needs the table sets it up, and later calls reuse the result,
 * even a failed one. A separate flag tells callers whether an announced background load is still
 * due, so they can ask without starting a load themselves. ExpectBackgroundLoad comes first, then
 * LoadNowInBackground, usually on a worker thread.
 */
#include "engine/http/CurlLibrary.h"

#include "engine/core/LibraryApi.h"
#include "engine/core/Log.h"

#include <atomic>

namespace engine {

namespace {

// The type of each pointer comes from its field in the table, so the two cannot drift apart. A
// missing symbol leaves null and makes the library's Complete() false.
void BindCurl(const SharedLibrary& lib, CurlApi& api)
{
    api.global_init = lib.Find<decltype(api.global_init)>("curl_global_init");
    api.version_info = lib.Find<decltype(api.version_info)>("curl_version_info");
    api.free = lib.Find<decltype(api.free)>("curl_free");
    api.url = lib.Find<decltype(api.url)>("curl_url");
    api.url_set = lib.Find<decltype(api.url_set)>("curl_url_set");
    api.url_get = lib.Find<decltype(api.url_get)>("curl_url_get");
    api.url_cleanup = lib.Find<decltype(api.url_cleanup)>("curl_url_cleanup");
    api.url_strerror = lib.Find<decltype(api.url_strerror)>("curl_url_strerror");
    api.easy_init = lib.Find<decltype(api.easy_init)>("curl_easy_init");
    api.easy_setopt = lib.Find<decltype(api.easy_setopt)>("curl_easy_setopt");
    api.easy_getinfo = lib.Find<decltype(api.easy_getinfo)>("curl_easy_getinfo");
    api.easy_strerror = lib.Find<decltype(api.easy_strerror)>("curl_easy_strerror");
    api.easy_cleanup = lib.Find<decltype(api.easy_cleanup)>("curl_easy_cleanup");
    api.easy_pause = lib.Find<decltype(api.easy_pause)>("curl_easy_pause");
    api.slist_append = lib.Find<decltype(api.slist_append)>("curl_slist_append");
    api.slist_free_all = lib.Find<decltype(api.slist_free_all)>("curl_slist_free_all");
    api.multi_init = lib.Find<decltype(api.multi_init)>("curl_multi_init");
    api.multi_add_handle = lib.Find<decltype(api.multi_add_handle)>("curl_multi_add_handle");
    api.multi_remove_handle = lib.Find<decltype(api.multi_remove_handle)>("curl_multi_remove_handle");
    api.multi_perform = lib.Find<decltype(api.multi_perform)>("curl_multi_perform");
    api.multi_poll = lib.Find<decltype(api.multi_poll)>("curl_multi_poll");
    api.multi_info_read = lib.Find<decltype(api.multi_info_read)>("curl_multi_info_read");
    api.multi_cleanup = lib.Find<decltype(api.multi_cleanup)>("curl_multi_cleanup");
}

// Global initialisation is not thread-safe in every libcurl build; here it runs once, before any
// client can exist, and is never undone while the process runs.
bool InitialiseCurl(const CurlApi& api)
{
    // Called through the table, so the pointers have to be bound before this runs.
    return api.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

// Set while a background load is due and has not finished.
std::atomic<bool> g_Held{false};

const LibraryApi<CurlApi>& CurlInstance()
{
    // A function-local static is built once; other threads arriving meanwhile wait for it. The
    // versioned name is tried first.
    static const LibraryApi<CurlApi> loaded({"libcurl.so.4", "libcurl.so"}, "libcurl", &BindCurl,
                                            &InitialiseCurl);
    // Said once, whichever thread opened it.
    [[maybe_unused]] static const bool reported = [] {
        if (!loaded.Get())
            Log::Error("No web requests can be made: " + loaded.Error());
        return true;
    }();
    return loaded;
}

} // namespace

const CurlApi* CurlLibrary::Get()
{
    return CurlInstance().Get();
}

std::string CurlLibrary::Error()
{
    return CurlInstance().Error();
}

void CurlLibrary::ExpectBackgroundLoad()
{
    // Raised before the worker starts, so Available is already false in the gap until it runs. It
    // stays false until LoadNowInBackground finishes.
    g_Held.store(true, std::memory_order_release);
}

void CurlLibrary::LoadNowInBackground()
{
    // Raised here too, for a load that was not announced.
    g_Held.store(true, std::memory_order_release);
    CurlInstance();
    // Lowered whether or not the library opened. The release pairs with the acquire in Available,
    // so a thread that sees the flag down after the load also sees its results.
    g_Held.store(false, std::memory_order_release);
}

bool CurlLibrary::Available()
{
    // True also when no load was announced or the load failed, so Get can still return null, or do
    // the loading on the calling thread.
    return !g_Held.load(std::memory_order_acquire);
}

} // namespace engine
