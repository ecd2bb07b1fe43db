// What the game sees through the store's API, checked on an in-memory store
// and again on a file store after it has been closed and reopened.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/PrefsTestSupport.h"

namespace sortie {
namespace {

using prefs_test::LoggedErrors;
using prefs_test::TempDir;

// Defaults passed by every read, chosen so none can be mistaken for a stored value.
constexpr int kIntDefault = -7;
// Exactly representable in binary, so equality checks on it are reliable. Its half also separates
// it from the int default: a float read answering with a converted -7 would fail.
constexpr float kFloatDefault = -7.5f;
// Not empty, so that a stored empty string and an absent key read differently.
const std::string kStringDefault = "<default>";

// One row of the table: a sequence of writes and what one key must then give through every getter.
// A value is visible only through the getter of its own type; the others give the caller's
// default. After SetInt("a", 42), GetInt gives 42, GetFloat gives -7.5 and GetString gives
// "<default>".
struct Case {
    const char* name;
    // Takes the store as an argument because the same row runs on memory and file stores. One test
    // also runs it twice on the same file, so a row must end in the same state when its own
    // earlier results are still there.
    std::function<void(PreferenceStore&)> write;
    std::string key;  // the key read back
    bool has;
    int asInt;
    float asFloat;
    std::string asString;
    // True means exactly one Error entry after the writes have run once, and false means none. It
    // comes last with a default so that rows which log nothing can leave it out.
    bool logsError = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Used as key and as value at once. The single quote would end an SQL literal, so either one
// pasted into a statement instead of bound would no longer read back unchanged.
const std::string kHostile = "it's \"x\"; DROP TABLE prefs; --";
// Spelled as byte escapes so that the stored bytes do not depend on the encoding of this source
// file.
const std::string kUnicode = "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 \xE9\x8D\xB5 \xF0\x9F\x8E\xAF";  // Cyrillic, CJK, emoji
// The explicit length is needed: built from the pointer alone, the string would stop at the NUL
// and equal "a". The row with two distinct keys would then overwrite its own 1 with 2.
const std::string kWithNul("a\0b", 3);
// 1 << 20 is 1,048,576 characters, which is why ExpectReads avoids printing whole strings.
const std::string kLarge(1 << 20, 'z');

// The expectations describe the state after a row's last write. Where a key changes type, the old
// type must read as its default again: after SetInt("a", 1) and SetString("a", "x"), asInt is -7,
// not 1. The NaN row expects the earlier 1.5 to survive, which also keeps the equality check
// usable, since NaN never equals itself.
std::vector<Case> Cases() {
    // The lambdas capture this and the next value by copy, because they run long after this
    // function has returned.
    const float inf = std::numeric_limits<float>::infinity();
    // The smallest positive float. It would come back as 0 if a conversion on the way flushed
    // subnormal numbers.
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::string d = kStringDefault;
    return {
        {"AbsentKeyReadsAsDefaults", [](PreferenceStore&) {}, "missing", false, kIntDefault, kFloatDefault, d},
        {"Int", [](PreferenceStore& p) { p.SetInt("a", 42); }, "a", true, 42, kFloatDefault, d},
        {"IntExtremes", [](PreferenceStore& p) { p.SetInt("lo", INT_MIN); p.SetInt("a", INT_MAX); }, "a", true,
         INT_MAX, kFloatDefault, d},
        {"Float", [](PreferenceStore& p) { p.SetFloat("a", 0.1f); }, "a", true, kIntDefault, 0.1f, d},
        {"WholeFloatStaysFloat", [](PreferenceStore& p) { p.SetFloat("a", 3.0f); }, "a", true, kIntDefault, 3.0f, d},
        {"FloatInfinity", [inf](PreferenceStore& p) { p.SetFloat("a", -inf); }, "a", true, kIntDefault, -inf, d},
        {"FloatDenormal", [tiny](PreferenceStore& p) { p.SetFloat("a", tiny); }, "a", true, kIntDefault, tiny, d},
        {"String", [](PreferenceStore& p) { p.SetString("a", "x"); }, "a", true, kIntDefault, kFloatDefault, "x"},
        {"EmptyStringIsAValue", [](PreferenceStore& p) { p.SetString("a", std::string_view{}); }, "a", true, kIntDefault,
         kFloatDefault, ""},
        {"LargeString", [](PreferenceStore& p) { p.SetString("a", kLarge); }, "a", true, kIntDefault, kFloatDefault,
         kLarge},
        {"OverwriteSameType", [](PreferenceStore& p) { p.SetInt("a", 1); p.SetInt("a", 2); }, "a", true, 2,
         kFloatDefault, d},
        {"IntReplacedByString", [](PreferenceStore& p) { p.SetInt("a", 1); p.SetString("a", "x"); }, "a", true,
         kIntDefault, kFloatDefault, "x"},
        {"StringReplacedByFloat", [](PreferenceStore& p) { p.SetString("a", "1"); p.SetFloat("a", 2.5f); }, "a",
         true, kIntDefault, 2.5f, d},
        {"FloatReplacedByInt", [](PreferenceStore& p) { p.SetFloat("a", 2.5f); p.SetInt("a", 3); }, "a", true, 3,
         kFloatDefault, d},
        {"DeleteKey", [](PreferenceStore& p) { p.SetInt("a", 1); p.DeleteKey("a"); }, "a", false, kIntDefault,
         kFloatDefault, d},
        {"DeleteKeyLeavesOthers", [](PreferenceStore& p) { p.SetInt("a", 1); p.SetInt("b", 2); p.DeleteKey("a"); },
         "b", true, 2, kFloatDefault, d},
        {"DeleteAbsentKeyIsHarmless", [](PreferenceStore& p) { p.DeleteKey("nothing"); }, "nothing", false,
         kIntDefault, kFloatDefault, d},
        {"DeleteAll", [](PreferenceStore& p) { p.SetInt("a", 1); p.SetString("b", "x"); p.DeleteAll(); }, "b", false,
         kIntDefault, kFloatDefault, d},
        {"SetAfterDeleteAll", [](PreferenceStore& p) { p.SetInt("a", 1); p.DeleteAll(); p.SetInt("a", 5); }, "a",
         true, 5, kFloatDefault, d},
        {"EmptyKey", [](PreferenceStore& p) { p.SetString(std::string_view{}, "empty"); }, "", true, kIntDefault, kFloatDefault,
         "empty"},
        {"KeysDifferingAfterNulAreDistinct", [](PreferenceStore& p) { p.SetInt(kWithNul, 1); p.SetInt("a", 2); },
         kWithNul, true, 1, kFloatDefault, d},
        {"NulInsideValue", [](PreferenceStore& p) { p.SetString("a", kWithNul); }, "a", true, kIntDefault,
         kFloatDefault, kWithNul},
        {"QuotesAndSqlAreData", [](PreferenceStore& p) { p.SetString(kHostile, kHostile); p.SetInt("b", 1); },
         kHostile, true, kIntDefault, kFloatDefault, kHostile},
        {"Unicode", [](PreferenceStore& p) { p.SetString(kUnicode, kUnicode + "!"); }, kUnicode, true, kIntDefault,
         kFloatDefault, kUnicode + "!"},
        {"NanIsRefusedAndKeepsPrevious",
         [](PreferenceStore& p) { p.SetFloat("a", 1.5f); p.SetFloat("a", std::nanf("")); }, "a", true, kIntDefault,
         1.5f, d, true},
    };
}

// Asks for the key in all three types, whichever was written, so a value leaking into another type
// fails here. Floats are compared exactly, because storing must not round them.
void ExpectReads(PreferenceStore& store, const Case& c) {
    EXPECT_EQ(store.HasKey(c.key), c.has);
    EXPECT_EQ(store.GetInt(c.key, kIntDefault), c.asInt);
    EXPECT_EQ(store.GetFloat(c.key, kFloatDefault), c.asFloat);
    const std::string s = store.GetString(c.key, kStringDefault);
    // Checked apart from the content so that a cut at an embedded NUL shows plainly as size 1
    // instead of 3.
    EXPECT_EQ(s.size(), c.asString.size());
    // A plain EXPECT_EQ would print both strings in full, a megabyte each for LargeString. Here a
    // failure shows at most 80 characters.
    EXPECT_TRUE(s == c.asString) << "read back " << s.substr(0, 80);
}

class PreferenceSemantics : public ::testing::TestWithParam<Case> {
protected:
    // The log sink is shared by the whole process and LoggedErrors counts all it holds, so entries
    // left by an earlier test would upset the exact counts below.
    void SetUp() override { LogSink::Instance().Clear(); }
};

TEST_P(PreferenceSemantics, InMemory) {
    const Case& c = GetParam();
    auto store = PreferenceStore::OpenInMemory();
    ASSERT_TRUE(store);
    c.write(*store);
    ExpectReads(*store, c);
    // Counted after the reads, so a read of an absent key or of another type must not log an error
    // either.
    EXPECT_EQ(LoggedErrors().size(), c.logsError ? 1u : 0u);
}

TEST_P(PreferenceSemantics, FileStoreAfterReopening) {
    const Case& c = GetParam();
    // Declared before the stores, so it is destroyed after them and the directory outlasts the
    // open file.
    TempDir dir;
    const std::string path = dir / "prefs.sqlite";
    {
        // The inner scope destroys this store, and so closes the file, before the same path is
        // opened again.
        auto opened = PreferenceStore::OpenFile(path);
        ASSERT_TRUE(opened) << opened.error;
        c.write(*opened.store);
        ExpectReads(*opened.store, c);
    }
    auto reopened = PreferenceStore::OpenFile(path);
    ASSERT_TRUE(reopened) << reopened.error;
    ExpectReads(*reopened.store, c);
    // Covers both openings: the writes ran once, so the NaN row still has a single error, and
    // reopening must add none.
    EXPECT_EQ(LoggedErrors().size(), c.logsError ? 1u : 0u);
}

// Reads are kept between calls, so every key is read before the writes too:
// a write must replace what was read.
void ReadEverything(PreferenceStore& store, const std::string& key) {
    // The results are dropped; only the reading matters. "a" and "b" are included because rows
    // write to them besides the key they check. Reading a key twice, when key is itself "a", does
    // no harm.
    for (const std::string& k : {key, std::string("a"), std::string("b")}) {
        store.HasKey(k);
        store.GetInt(k, kIntDefault);
        store.GetFloat(k, kFloatDefault);
        store.GetString(k, kStringDefault);
    }
}

TEST_P(PreferenceSemantics, ReadBeforeAndAfterWritingInMemory) {
    const Case& c = GetParam();
    auto store = PreferenceStore::OpenInMemory();
    ASSERT_TRUE(store);
    // The store is still empty, so what these reads can leave behind is that the keys are absent.
    // The writes must displace that as well as older values.
    ReadEverything(*store, c.key);
    c.write(*store);
    ExpectReads(*store, c);
    // The second pass can be answered from what the first one kept, and must agree with it.
    ExpectReads(*store, c);
}

TEST_P(PreferenceSemantics, ReadBeforeAndAfterWritingAFileStore) {
    const Case& c = GetParam();
    TempDir dir;
    const std::string path = dir / "prefs.sqlite";
    {
        auto opened = PreferenceStore::OpenFile(path);
        ASSERT_TRUE(opened) << opened.error;
        // Nothing is read before closing, so the values found after reopening must come from the
        // file.
        c.write(*opened.store);
    }
    auto reopened = PreferenceStore::OpenFile(path);
    ASSERT_TRUE(reopened) << reopened.error;
    ReadEverything(*reopened.store, c.key);
    ExpectReads(*reopened.store, c);
    // What was read from the file gives way to each later write.
    reopened.store->SetInt(c.key, 11);
    EXPECT_EQ(reopened.store->GetInt(c.key, kIntDefault), 11);
    // The key now holds an int, so even a row that had read a string from the file must get the
    // default back.
    EXPECT_EQ(reopened.store->GetString(c.key, kStringDefault), kStringDefault);
    reopened.store->DeleteKey(c.key);
    EXPECT_FALSE(reopened.store->HasKey(c.key));
    // Starts with the key deleted, which rows expecting absence rely on: AbsentKeyReadsAsDefaults
    // writes nothing and would otherwise find the 11.
    c.write(*reopened.store);
    ExpectReads(*reopened.store, c);
}

// The row name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PreferenceSemantics, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreferenceStore, InMemoryStoresAreIndependent) {
    auto first = PreferenceStore::OpenInMemory();
    auto second = PreferenceStore::OpenInMemory();
    first->SetInt("a", 1);
    EXPECT_FALSE(second->HasKey("a"));
    EXPECT_TRUE(first->Path().empty());
}

TEST(PreferenceStore, SessionStoreDefaultsToMemoryAndCanBeReplaced) {
    // The session store is global, so it is reset first in case another test left one installed.
    InstallPreferences(nullptr);
    Preferences().SetInt("volume", 3);
    EXPECT_EQ(Preferences().GetInt("volume"), 3);
    EXPECT_TRUE(Preferences().Path().empty());

    TempDir dir;
    auto opened = PreferenceStore::OpenFile(dir / "prefs.sqlite");
    ASSERT_TRUE(opened) << opened.error;
    // Ownership moves to the session and opened.store is null from here on, so the test goes on
    // through Preferences().
    InstallPreferences(std::move(opened.store));
    EXPECT_EQ(Preferences().Path(), dir / "prefs.sqlite");
    EXPECT_FALSE(Preferences().HasKey("volume"));
    // Differs from the 3 written to memory, so the last check can tell which store the value came
    // from.
    Preferences().SetInt("volume", 8);

    // Going back to memory closes the file store, so it can be opened again.
    InstallPreferences(nullptr);
    EXPECT_FALSE(Preferences().HasKey("volume"));
    auto again = PreferenceStore::OpenFile(dir / "prefs.sqlite");
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(again.store->GetInt("volume"), 8);
}

}  // namespace
}  // namespace sortie

namespace sortie {
namespace {

// A key read every frame between changes of every kind: each read gives the
// latest value, in the session and after the store is opened again.
TEST(PreferenceStore, EachReadBetweenChangesGivesTheLatestValue) {
    prefs_test::TempDir dir;
    const std::string path = dir / "prefs.sqlite";
    auto opened = PreferenceStore::OpenFile(path);
    ASSERT_TRUE(opened) << opened.error;
    PreferenceStore& p = *opened.store;
    // Unlike the rows of Case, these steps build on each other and their order matters: each
    // starts from what the previous one left. "NaN refused", for instance, expects the 4 written
    // by "set after all".
    const struct Step {
        const char* what;
        std::function<void(PreferenceStore&)> change;
        bool has;
        int asInt;
        float asFloat;
        std::string asString;
    } steps[] = {
        {"absent", [](PreferenceStore&) {}, false, kIntDefault, kFloatDefault, kStringDefault},
        {"set", [](PreferenceStore& s) { s.SetInt("grenades", 3); }, true, 3, kFloatDefault, kStringDefault},
        {"set again", [](PreferenceStore& s) { s.SetInt("grenades", 2); }, true, 2, kFloatDefault, kStringDefault},
        {"another type", [](PreferenceStore& s) { s.SetFloat("grenades", 1.5f); }, true, kIntDefault, 1.5f, kStringDefault},
        {"a string", [](PreferenceStore& s) { s.SetString("grenades", "two"); }, true, kIntDefault, kFloatDefault, "two"},
        {"deleted", [](PreferenceStore& s) { s.DeleteKey("grenades"); }, false, kIntDefault, kFloatDefault, kStringDefault},
        {"set after delete", [](PreferenceStore& s) { s.SetInt("grenades", 5); }, true, 5, kFloatDefault, kStringDefault},
        {"all deleted", [](PreferenceStore& s) { s.DeleteAll(); }, false, kIntDefault, kFloatDefault, kStringDefault},
        {"set after all", [](PreferenceStore& s) { s.SetInt("grenades", 4); }, true, 4, kFloatDefault, kStringDefault},
        {"NaN refused", [](PreferenceStore& s) { s.SetFloat("grenades", std::nanf("")); }, true, 4, kFloatDefault, kStringDefault},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(p);
        // The first pass reads right after the change, and the second can be served from what the
        // first one kept.
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_EQ(p.HasKey("grenades"), step.has);
            EXPECT_EQ(p.GetInt("grenades", kIntDefault), step.asInt);
            EXPECT_EQ(p.GetFloat("grenades", kFloatDefault), step.asFloat);
            EXPECT_EQ(p.GetString("grenades", kStringDefault), step.asString);
        }
    }
    // Closes the file before it is opened again. The reference p dangles from here on and must not
    // be used.
    opened.store.reset();
    auto reopened = PreferenceStore::OpenFile(path);
    ASSERT_TRUE(reopened) << reopened.error;
    // The refused NaN was the last change, so the file must still hold the 4 from the step before
    // it.
    EXPECT_EQ(reopened.store->GetInt("grenades", kIntDefault), 4);
}

}  // namespace
}  // namespace sortie
