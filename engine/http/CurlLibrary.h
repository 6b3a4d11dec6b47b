#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

// The functions of libcurl the HTTP client calls, taken from the library once it is opened. The
// game links no libcurl: it and the forty-odd libraries behind it (TLS, Kerberos, LDAP, ...) are
// opened on first use, or on a worker thread once a window's first frame is up,
// so that neither the loader at exec nor the first frame pays for them.
struct CurlApi
{
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_version_info) version_info = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_url_strerror) url_strerror = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_pause) easy_pause = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
};

class CurlLibrary
{
public:
    // libcurl opened and globally initialised, once for the process (any thread; a second
    // caller waits for the first); null when it cannot be opened, said once in the log.
    static const CurlApi* Get();
    // Why Get() returned null (empty when it did not).
    static std::string Error();
    // From now on a background load is due: until it has opened the library, the client holds
    // the requests sent meanwhile instead of opening it on the spot (Available() tells it).
    static void ExpectBackgroundLoad();
    // The background load: opens the library (on the caller's thread) and lets the held
    // requests go.
    static void LoadNowInBackground();
    // False while a background load is due and has not finished: Get() would wait for it.
    static bool Available();
};

} // namespace engine
