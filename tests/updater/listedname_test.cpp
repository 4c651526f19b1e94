#include "updater/listedname.h"

#include <gtest/gtest.h>

namespace {

// Refusals are checked end to end in autoupdater_test; these are the names
// that must get through, and the addresses they become.
TEST(ListedName, OrdinaryNamesPass)
{
    const struct {
        std::string name;
        int moduletype;
    } names[] = {
        {"a.txt", 0}, {"data/vek_mask.pca", 0}, {"help/zh/人脸.html", 0}, {"a b.txt", 0}, {"it's [1].txt", 0},
        {"...hidden", 0}, {"data/module.dat.bak", 0}, {"Orvane", 0}, {"vek_facedector.so", 1}, {"tumbrin.so", 2},
        {std::string(255, 'n'), 0},
    };
    for (const auto& n : names) EXPECT_EQ(CheckListedName(CString(n.name), n.moduletype), "") << n.name;
}

TEST(ListedName, AddressEncodesWhatAUrlWouldMisread)
{
    EXPECT_EQ(ListedNameUrl("http://h/update/", "data/a-b_c.~1.txt"), "http://h/update/data/a-b_c.~1.txt");
    EXPECT_EQ(ListedNameUrl("http://h/update/", "a b#?%.txt"), "http://h/update/a%20b%23%3F%25.txt");
    EXPECT_EQ(ListedNameUrl("http://h/update/", "人"), "http://h/update/%E4%BA%BA");
}

}  // namespace
