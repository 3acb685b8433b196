#include "family/Tollam.h"

#include "Scene.h"

#include <gtest/gtest.h>

namespace
{

const std::wstring kMaker = L"Software\\Brennock";
const std::wstring kFamily = L"Software\\Brennock\\Tollam";

// The clean-up works on the maker's fixed key. A test runs only where that
// key does not exist yet, so that whatever it finds there is its own, and
// removes it afterwards.
class RegistryCleanupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (scene::KeyExists(kMaker))
        {
            GTEST_SKIP() << "HKCU\\Software\\Brennock exists already: it is not this test's to delete";
        }
        m_owner = true;
    }
    void TearDown() override
    {
        if (m_owner)
        {
            scene::DeleteTree(kMaker);
        }
    }

    bool m_owner = false;
    CTollam m_tollam;
};

TEST_F(RegistryCleanupTest, FamilyKeyGoesWithTheMakerKeyWhenNothingElseIsLeft)
{
    scene::SetDword(kMaker, L"Setting", 1);
    scene::SetDword(kFamily, L"Setting", 2);
    scene::SetText(kFamily + L"\\Sub\\Deeper", L"", L"x");
    scene::MakeKey(kFamily + L"\\Other");
    scene::FolderOverride override;
    override.Set(L"Datas", L"C:\\kept");

    m_tollam.DeleteTollamRegistry();
    EXPECT_FALSE(scene::KeyExists(kFamily));
    EXPECT_FALSE(scene::KeyExists(kMaker));
    // The folder override is not the clean-up's.
    EXPECT_TRUE(scene::GetValue(scene::FolderOverride::kKey, L"Datas").present);
}

TEST_F(RegistryCleanupTest, MakerKeyStaysWhileAnotherToolsKeyIsLeft)
{
    scene::MakeKey(kFamily + L"\\Sub");
    scene::SetDword(kMaker + L"\\Sendrick", L"Setting", 3);
    scene::SetDword(kMaker + L"\\Quarvel", L"Setting", 4);

    m_tollam.DeletemAppliRegistry(L"Sendrick");
    EXPECT_FALSE(scene::KeyExists(kMaker + L"\\Sendrick"));
    EXPECT_TRUE(scene::KeyExists(kMaker + L"\\Quarvel"));
    EXPECT_TRUE(scene::KeyExists(kFamily + L"\\Sub"));

    m_tollam.DeleteTollamRegistry();
    EXPECT_FALSE(scene::KeyExists(kFamily));
    EXPECT_TRUE(scene::KeyExists(kMaker));
    EXPECT_TRUE(scene::GetValue(kMaker + L"\\Quarvel", L"Setting").present);

    m_tollam.DeletemAppliRegistry(L"Quarvel");
    EXPECT_FALSE(scene::KeyExists(kMaker));
}

// Without the family's key the clean-up stops: the maker's key stays even
// when it is empty.
TEST_F(RegistryCleanupTest, MissingFamilyKeyLeavesTheMakerKey)
{
    scene::MakeKey(kMaker);
    m_tollam.DeleteTollamRegistry();
    EXPECT_TRUE(scene::KeyExists(kMaker));
}

// The registry reads "Software\Brennock\" as the maker's key itself: a name
// that leaves only separators would take every tool's settings.
TEST_F(RegistryCleanupTest, NameThatNamesTheMakerKeyRemovesNothing)
{
    scene::SetDword(kFamily, L"Setting", 2);
    scene::SetDword(kMaker + L"\\Quarvel", L"Setting", 4);
    const wchar_t* names[] = {L"", L"\\", L"\\\\", nullptr};
    for (const wchar_t* name : names)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name ? name : L"(null)")));
        m_tollam.DeletemAppliRegistry(name);
        DeleteMakerSubkey(name);
        EXPECT_TRUE(scene::KeyExists(kFamily));
        EXPECT_TRUE(scene::KeyExists(kMaker + L"\\Quarvel"));
    }
}

// Many subkeys at each level: a deletion that enumerated while it deleted
// would skip every other one.
TEST_F(RegistryCleanupTest, KeyTreeGoesWholeDepthFirst)
{
    const std::wstring tree = kMaker + L"\\Tree";
    for (int i = 0; i < 12; ++i)
    {
        const std::wstring child = tree + L"\\child" + std::to_wstring(i);
        scene::SetDword(child, L"v", static_cast<DWORD>(i));
        for (int j = 0; j < 3; ++j)
        {
            scene::SetDword(child + L"\\grandchild" + std::to_wstring(j), L"v", static_cast<DWORD>(j));
        }
    }

    EXPECT_TRUE(DeleteKeyTree(HKEY_CURRENT_USER, tree.c_str()));
    EXPECT_FALSE(scene::KeyExists(tree));
    EXPECT_TRUE(scene::KeyExists(kMaker));
    EXPECT_FALSE(DeleteKeyTree(HKEY_CURRENT_USER, tree.c_str()));
}

TEST_F(RegistryCleanupTest, MakerKeyGoesOnlyWithoutSubkeys)
{
    scene::SetDword(kMaker + L"\\Quarvel", L"Setting", 4);
    DeleteMakerKeyIfEmpty(kMaker.c_str());
    EXPECT_TRUE(scene::KeyExists(kMaker + L"\\Quarvel"));

    scene::DeleteTree(kMaker + L"\\Quarvel");
    scene::SetDword(kMaker, L"Setting", 1);
    DeleteMakerKeyIfEmpty(kMaker.c_str());
    EXPECT_FALSE(scene::KeyExists(kMaker));
}

} // namespace
