// Finding resources by name without regard to case, and by number.
#include <windows.h>

#include <platform/resources.h>

#include <gtest/gtest.h>

namespace {

using plat::ResourceType;

TEST(ResourceLookup, NamesIgnoreCase) {
    struct Case {
        ResourceType type;
        const char* name;
    };
    const Case cases[] = {
        {ResourceType::Menu, "Mymenu"},     {ResourceType::Menu, "MYMENU"},
        {ResourceType::Menu, "mymenu"},     {ResourceType::Dialog, "AboutBox"},
        {ResourceType::Dialog, "ABOUTBOX"}, {ResourceType::Icon, "MyIcon"},
        {ResourceType::Icon, "myicon"},     {ResourceType::Icon, "MySmIcon"},
    };
    for (const Case& c : cases) {
        const plat::ResourceEntry* entry = plat::FindResourceEntry(c.type, c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->type, c.type);
    }
    EXPECT_NE(plat::FindIconTemplate("MYICON"), plat::FindIconTemplate("MYSMICON"));
}

TEST(ResourceLookup, UnknownNamesAndWrongTypesFail) {
    struct Case {
        ResourceType type;
        LPCSTR name;
    };
    const Case cases[] = {
        {ResourceType::Menu, "AboutBox"}, // a dialog, not a menu
        {ResourceType::Dialog, "Mymenu"},
        {ResourceType::Icon, "Mymenu"},
        {ResourceType::Menu, "Mymenu2"},
        {ResourceType::Menu, "Mymen"},
        {ResourceType::Menu, ""},
        {ResourceType::Menu, nullptr},
        {ResourceType::Icon, MAKEINTRESOURCE(1)}, // the script numbers nothing
        {ResourceType::Icon, "#1"},
        {ResourceType::Menu, MAKEINTRESOURCE(0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::FindResourceEntry(c.type, c.name), nullptr)
            << (IS_INTRESOURCE(c.name) ? "number" : c.name);
    }
    EXPECT_EQ(plat::FindMenuTemplate("nothing"), nullptr);
    EXPECT_EQ(plat::FindDialogTemplate(nullptr), nullptr);
    EXPECT_EQ(plat::FindIconTemplate("MYMENU"), nullptr);
}

// A table of numbered resources, as a script with "101 MENU" would give, registered beside the
// program's own.
const plat::MenuItemTemplate kNumberedItems[] = {{plat::kMenuString, 7, "x", nullptr, 0}};
const plat::MenuTemplate kNumberedMenu = {kNumberedItems, 1};
const plat::ResourceEntry kNumbered[] = {
    {ResourceType::Menu, nullptr, 101, 0x0409, &kNumberedMenu, nullptr, nullptr},
    {ResourceType::Menu, "N101", 0, 0x0409, &kNumberedMenu, nullptr, nullptr},
};

TEST(ResourceLookup, ByNumber) {
    plat::RegisterResources(kNumbered, std::size(kNumbered));
    struct Case {
        LPCSTR name;
        const plat::ResourceEntry* found;
    };
    const Case cases[] = {
        {MAKEINTRESOURCE(101), &kNumbered[0]},
        {"#101", &kNumbered[0]},
        {"n101", &kNumbered[1]},
        {MAKEINTRESOURCE(102), nullptr},
        {"#0101x", nullptr}, // not a number: a name, and no such name
        {"#", nullptr},
        {"#99999999", nullptr},
        {"101", nullptr}, // without '#' it is a name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::FindResourceEntry(ResourceType::Menu, c.name), c.found)
            << (IS_INTRESOURCE(c.name) ? "number" : c.name);
    }
    // The program's own table is still there.
    EXPECT_NE(plat::FindMenuTemplate("MYMENU"), nullptr);
}

} // namespace
