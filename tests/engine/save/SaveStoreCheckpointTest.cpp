#include "engine/save/SaveStore.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using engine::SaveStore;
using testing_support::TempFolder;

// Far more journal than one checkpoint's worth, written singly and many in one transaction while the journal
// is copied back into the file on the side: every read sees the newest write, and every write is there after
// a restart.
TEST(SaveStoreCheckpoint, WritesWellPastTheJournalLimitAllSurviveAndClosingFoldsTheJournal)
{
    TempFolder dir;
    const std::string path = dir.File("save.db");
    std::map<std::string, std::string> expected;
    {
        auto store = SaveStore::OpenFile(path);
        ASSERT_TRUE(store->IsPersistent());
        for (int round = 0; round < 6; ++round) {
            std::vector<std::pair<std::string, std::string>> together;
            for (int k = 0; k < 40; ++k) {
                std::string key = "Library_P-" + std::to_string(k);
                std::string value(30000 + k, static_cast<char>('a' + (round + k) % 26));
                if (round % 2 == 1)
                    together.emplace_back(key, value);
                else
                    ASSERT_TRUE(store->SaveText(key, value));
                expected[key] = value;
            }
            if (round % 2 == 1) {
                ASSERT_TRUE(store->SaveMany(together));
            }
            for (const auto& [key, value] : expected)
                ASSERT_EQ(store->LoadText(key), value) << key << " after round " << round;
        }
    }
    std::error_code ec;
    EXPECT_FALSE(fs::exists(path + "-wal", ec) && fs::file_size(path + "-wal", ec) > 0)
        << "the last connection to close folds the journal into the file";

    auto reopened = SaveStore::OpenFile(path);
    EXPECT_EQ(reopened->Keys().size(), expected.size());
    for (const auto& [key, value] : expected)
        EXPECT_EQ(reopened->LoadText(key), value) << key;
}
