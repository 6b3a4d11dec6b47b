// The save store of the page: the same records as the desktop's database, kept in the browser's
// localStorage under one prefix per store. The store also keeps every record in memory, so that
// a browser that refuses to keep anything (private mode, storage full or switched off) still
// plays: the refusal is reported once and the run goes on without keeping its progress.
//
// A single setItem is atomic: it either replaces the item or throws. A batch spans several items,
// so it is first written as one journal item holding every record of the batch; the records are
// then applied one by one and the journal removed. A page closed in between finds the journal at
// the next open and applies it again, so a batch is kept whole or not at all.
#include "engine/save/SaveStore.h"

#include "engine/core/Log.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <map>
#include <optional>

namespace engine {

namespace {

// 0: stored; 1: refused (quota, private mode, no storage at all).
// clang-format off
EM_JS(int, dm_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 0;
    } catch (e) {
        return 1;
    }
});
// clang-format on

// clang-format off
EM_JS(void, dm_storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});
// clang-format on

// Every item under the prefix as one JSON object of key (without the prefix) -> text; "{}" when
// storage cannot be read. The caller frees the result.
// clang-format off
EM_JS(char*, dm_storage_read_all, (const char* prefix), {
    var out = {};
    try {
        var p = UTF8ToString(prefix);
        var storage = window.localStorage;
        for (var i = 0; i < storage.length; ++i) {
            var k = storage.key(i);
            if (k !== null && k.startsWith(p))
                out[k.substring(p.length)] = storage.getItem(k);
        }
    } catch (e) {
    }
    var text = JSON.stringify(out);
    var size = lengthBytesUTF8(text) + 1;
    var buffer = _malloc(size);
    stringToUTF8(text, buffer, size);
    return buffer;
});
// clang-format on

// clang-format off
EM_JS(void, dm_storage_report_refusal, (), {
    if (Module.dmPage && Module.dmPage.storageRefused)
        Module.dmPage.storageRefused();
});
// clang-format on

constexpr const char* kJournal = "\x01journal";

} // namespace

struct SaveStore::Db
{
    std::string prefix; // empty: memory only
    std::map<std::string, std::string, std::less<>> records;
    bool refused = false;
    // The open batch: its records as they are to be kept, and what memory held for each before
    // the batch wrote it (nullopt: nothing), to give back should the batch be abandoned.
    std::map<std::string, std::string, std::less<>> openBatch;
    std::map<std::string, std::optional<std::string>, std::less<>> beforeBatch;

    bool Persistent() const { return !prefix.empty() && !refused; }

    // Keeps one item; on a refusal the store carries on in memory, with one report.
    bool Store(const std::string& key, const std::string& text)
    {
        if (!Persistent())
            return true;
        if (dm_storage_set((prefix + key).c_str(), text.c_str()) == 0)
            return true;
        refused = true;
        Log::Error("Save store: the browser refuses to keep the game's progress (private browsing, "
                   "storage full or turned off); this visit plays on without keeping it");
        dm_storage_report_refusal();
        return false;
    }

    void Remove(const std::string& key)
    {
        if (Persistent())
            dm_storage_remove((prefix + key).c_str());
    }

    void Load()
    {
        char* raw = dm_storage_read_all(prefix.c_str());
        auto all = nlohmann::json::parse(raw, nullptr, false);
        std::free(raw);
        if (!all.is_object())
            return;
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it.value().is_string() && it.key() != kJournal)
                records[it.key()] = it.value().get<std::string>();
        // A batch that was being applied when the page went away is applied again, whole.
        if (auto journal = all.find(kJournal); journal != all.end() && journal->is_string()) {
            auto batch = nlohmann::json::parse(journal->get<std::string>(), nullptr, false);
            if (batch.is_object()) {
                for (auto it = batch.begin(); it != batch.end(); ++it)
                    if (it.value().is_string() && Store(it.key(), it.value().get<std::string>()))
                        records[it.key()] = it.value().get<std::string>();
            }
            Remove(kJournal);
        }
    }
};

SaveStore::~SaveStore()
{
    AbandonBatch();
}

std::unique_ptr<SaveStore> SaveStore::OpenInMemory()
{
    std::unique_ptr<SaveStore> store(new SaveStore());
    store->m_Path = ":memory:";
    store->m_Db = std::make_unique<Db>();
    return store;
}

std::unique_ptr<SaveStore> SaveStore::OpenFile(const std::string& path)
{
    std::unique_ptr<SaveStore> store(new SaveStore());
    store->m_Path = path;
    store->m_Db = std::make_unique<Db>();
    // The path names the store's items, so that two stores never share a record.
    store->m_Db->prefix = "dualmind:" + path + ":";
    store->m_Db->Load();
    store->m_Persistent = true;
    return store;
}

bool SaveStore::HasKey(std::string_view key)
{
    return m_Db->records.find(key) != m_Db->records.end();
}

bool SaveStore::Write(std::string_view key, std::string_view text)
{
    std::string k(key);
    m_Db->records[k] = std::string(text);
    // A record of the open batch written meanwhile: the batch keeps the newer text, and an
    // abandoned batch leaves it in place.
    if (auto pending = m_Db->openBatch.find(k); pending != m_Db->openBatch.end()) {
        pending->second = std::string(text);
        m_Db->beforeBatch[k] = std::string(text);
    }
    // A refusal was reported once; the record is kept for this visit all the same.
    m_Db->Store(k, std::string(text));
    return true;
}

bool SaveStore::SaveText(std::string_view key, std::string_view text)
{
    return Write(key, text);
}

std::optional<std::string> SaveStore::LoadText(std::string_view key)
{
    auto it = m_Db->records.find(key);
    if (it == m_Db->records.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> SaveStore::Keys()
{
    std::vector<std::string> keys;
    for (const auto& [key, text] : m_Db->records)
        keys.push_back(key);
    return keys;
}

bool SaveStore::SaveMany(const std::vector<std::pair<std::string, std::string>>& records)
{
    if (records.empty())
        return true;
    if (InBatch()) {
        // Each record kept like any other save, so that the open batch keeps the newer texts.
        for (const auto& [key, text] : records)
            Write(key, text);
        return true;
    }
    nlohmann::json batch = nlohmann::json::object();
    for (const auto& [key, text] : records)
        batch[key] = text; // a key listed twice ends with its last text
    for (auto it = batch.begin(); it != batch.end(); ++it)
        m_Db->records[it.key()] = it.value().get<std::string>();
    if (batch.size() == 1)
        return m_Db->Store(batch.begin().key(), batch.begin().value().get<std::string>());
    if (!m_Db->Store(kJournal, batch.dump()))
        return false;
    for (auto it = batch.begin(); it != batch.end(); ++it)
        m_Db->Store(it.key(), it.value().get<std::string>());
    m_Db->Remove(kJournal);
    return true;
}

bool SaveStore::BeginBatch()
{
    if (InBatch())
        return false;
    m_Db->openBatch.clear();
    m_Db->beforeBatch.clear();
    m_BatchRecords = 0;
    return true;
}

// The batch is kept in memory (reads see it at once) and goes to storage whole at the commit, as
// one journalled many-record save.
bool SaveStore::AddToBatch(std::string_view key, std::string_view text)
{
    if (!InBatch())
        return false;
    std::string k(key);
    if (!m_Db->beforeBatch.contains(k)) {
        auto it = m_Db->records.find(k);
        m_Db->beforeBatch[k] =
            it == m_Db->records.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    m_Db->records[k] = std::string(text);
    m_Db->openBatch[k] = std::string(text);
    ++m_BatchRecords;
    return true;
}

bool SaveStore::CommitBatch()
{
    if (!InBatch())
        return false;
    std::vector<std::pair<std::string, std::string>> records(m_Db->openBatch.begin(), m_Db->openBatch.end());
    m_Db->openBatch.clear();
    m_Db->beforeBatch.clear();
    m_BatchRecords = -1;
    return SaveMany(records);
}

// Storage is written on the page's only thread: the commit is done at once.
bool SaveStore::StartCommit()
{
    if (!InBatch())
        return false;
    CommitBatch();
    return true;
}

bool SaveStore::CommitInFlight()
{
    return false;
}

bool SaveStore::FinishCommit()
{
    return true;
}

void SaveStore::AbandonBatch()
{
    if (InBatch())
        RollBackBatch();
}

void SaveStore::RollBackBatch()
{
    for (auto& [key, text] : m_Db->beforeBatch) {
        if (text)
            m_Db->records[key] = std::move(*text);
        else
            m_Db->records.erase(key);
    }
    m_Db->openBatch.clear();
    m_Db->beforeBatch.clear();
    m_BatchRecords = -1;
}

} // namespace engine
