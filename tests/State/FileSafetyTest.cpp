/*
 * Tests three file-safety pieces against a fresh test home. ZephTrash::moveToTrash moves items
 * into a trash folder that has a files folder and an info folder of .trashinfo entries; it makes
 * names unique, moves links as links, and across file systems writes the entry, copies and then
 * removes. That last path is driven through an injected FileOperations that fakes the cross-device
 * rename error and partial failures. ZephAtomicFile must replace a file's content without leaving
 * extra files, while keeping the old content, its links and its mode when a write fails.
 * ZephSafeXml must refuse declarations, deep nesting, oversized or truncated text, and anything
 * that is not a regular file.
 */
#include "StateTestHelpers.h"
#include "TestHome.h"

#include "State/ZephAtomicFile.h"
#include "State/ZephTrash.h"

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace StateTest;

namespace
{
    class Trash : public ::testing::Test
    {
    protected:
        void SetUp() override { ZephTest::resetHome(); }

        juce::File trash() const { return ZephTrash::getTrashFolder(); }
        // Reads the .trashinfo entry for a name in the trash; a missing entry reads as an empty
        // string.
        juce::String info (const juce::String& name) const { return trash().getChildFile ("info/" + name + ".trashinfo").loadFileAsString(); }
    };

    juce::String repeated (const juce::String& piece, int times)
    {
        return juce::String::repeatedString (piece, times);
    }
}

//==============================================================================
TEST_F (Trash, LivesUnderTheDataHomeAndRecordsWhereEachItemCameFrom)
{
    // With XDG_DATA_HOME left at its default, the trash sits under the home's .local/share folder.
    EXPECT_EQ (trash(), ZephTest::home().getChildFile (".local/share/Trash"));

    const auto item = ZephTest::home().getChildFile ("My Presets/Warm & Wide.zpr");
    ASSERT_TRUE (writeFile (item, "mine"));

    ASSERT_TRUE (ZephTrash::moveToTrash (item));

    EXPECT_FALSE (item.exists());
    EXPECT_EQ (trash().getChildFile ("files/Warm & Wide.zpr").loadFileAsString(), "mine");

    const auto lines = juce::StringArray::fromLines (info ("Warm & Wide.zpr"));
    EXPECT_EQ (lines[0], "[Trash Info]");
    // The path is percent-encoded: the space becomes %20 and the ampersand %26, while the slashes
    // stay.
    EXPECT_EQ (lines[1], "Path=" + ZephTest::home().getFullPathName() + "/My%20Presets/Warm%20%26%20Wide.zpr");
    EXPECT_TRUE (lines[2].startsWith ("DeletionDate="));
    const auto date = lines[2].fromFirstOccurrenceOf ("=", false, false);
    // 19 characters in the form YYYY-MM-DDTHH:MM:SS; the dash, the T and the colon are checked at
    // offsets 4, 10 and 13.
    EXPECT_EQ (date.length(), 19);
    EXPECT_EQ (date[4], '-');
    EXPECT_EQ (date[10], 'T');
    EXPECT_EQ (date[13], ':');

    struct stat st;
    ASSERT_EQ (::stat (trash().getFullPathName().toRawUTF8(), &st), 0);
    // The trash folder is made readable by its owner only, mode 0700.
    EXPECT_EQ (st.st_mode & 0777, 0700u);
}

TEST_F (Trash, NamesAreMadeUniqueOnCollision)
{
    const auto item = ZephTest::home().getChildFile ("a.zpr");
    // On a clash a counter goes before the extension: a.zpr, then a.2.zpr, then a.3.zpr. Each
    // round writes its expected name as the content, so each file shows which round put it there.
    const char* expected[] { "a.zpr", "a.2.zpr", "a.3.zpr" };

    for (const auto* name : expected)
    {
        ASSERT_TRUE (writeFile (item, name));
        ASSERT_TRUE (ZephTrash::moveToTrash (item));
        EXPECT_EQ (trash().getChildFile ("files").getChildFile (name).loadFileAsString(), name);
        EXPECT_TRUE (info (name).startsWith ("[Trash Info]"));
    }

    // A leftover in files/ without its info entry still owns its name.
    ASSERT_TRUE (trash().getChildFile ("files/b").createDirectory().wasOk());
    const auto folder = ZephTest::home().getChildFile ("b");
    ASSERT_TRUE (folder.getChildFile ("inside.zpr").create().wasOk());
    ASSERT_TRUE (ZephTrash::moveToTrash (folder));
    EXPECT_TRUE (trash().getChildFile ("files/b.2/inside.zpr").existsAsFile());
    // The item went to b.2, so no entry is written under the name b, which belongs to the
    // leftover.
    EXPECT_FALSE (trash().getChildFile ("info/b.trashinfo").exists());
}

TEST_F (Trash, SymbolicLinksAreMovedNotFollowedAndMissingItemsFail)
{
    const auto target = ZephTest::home().getChildFile ("real");
    ASSERT_TRUE (target.getChildFile ("keep.zpr").create().wasOk());
    const auto link = ZephTest::home().getChildFile ("link");
    // The false argument means an existing file at the link path is not overwritten; the fresh
    // home has none.
    ASSERT_TRUE (target.createSymbolicLink (link, false));

    ASSERT_TRUE (ZephTrash::moveToTrash (link));
    EXPECT_TRUE (target.getChildFile ("keep.zpr").existsAsFile());
    // Only the link moved: the target's file stays, and the trash holds a link rather than a copy
    // of the folder.
    EXPECT_TRUE (trash().getChildFile ("files/link").isSymbolicLink());

    // A missing item fails and leaves no info entry behind.
    EXPECT_FALSE (ZephTrash::moveToTrash (ZephTest::home().getChildFile ("nothing-here")));
    EXPECT_FALSE (trash().getChildFile ("info/nothing-here.trashinfo").exists());
}

TEST_F (Trash, AnotherFileSystemIsCopiedThenRemoved)
{
    const juce::File shm ("/dev/shm");
    struct stat homeInfo, shmInfo;
    // Runs only when /dev/shm exists and sits on a different device from the home, checked through
    // st_dev; otherwise the rename would not cross file systems.
    if (! shm.isDirectory() || ::stat (ZephTest::home().getFullPathName().toRawUTF8(), &homeInfo) != 0
        || ::stat ("/dev/shm", &shmInfo) != 0 || homeInfo.st_dev == shmInfo.st_dev)
        GTEST_SKIP() << "no second file system";

    const auto dataHome = shm.getNonexistentChildFile ("zephTesk-trash-test", {});
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // Points the trash at /dev/shm so that moving the folder from the home must cross devices.
    setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    const auto folder = ZephTest::home().getChildFile ("presets");
    ASSERT_TRUE (writeFile (folder.getChildFile ("sub/one.zpr"), "1"));
    const bool moved = ZephTrash::moveToTrash (folder);
    // Read before XDG_DATA_HOME is restored, because getTrashFolder follows that variable and
    // would then point back into the home.
    const auto copy = ZephTrash::getTrashFolder().getChildFile ("files/presets/sub/one.zpr").loadFileAsString();

    // The environment and the temporary data home are put back before the checks, so later tests
    // see the normal trash location.
    setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
    dataHome.deleteRecursively();

    EXPECT_TRUE (moved);
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (copy, "1");
}

TEST_F (Trash, AcrossFileSystemsTheEntryComesFirstAndAFailureLosesNothing)
{
    // Another file system as the trash sees it: every rename fails with EXDEV, and the copy and
    // the removal do their real work or stop half-way, as a full disk or a locked file would.
    struct OtherFileSystem : ZephTrash::FileOperations
    {
        // Chooses which step breaks: none, the copy after one file, or the removal of the original
        // after one file.
        enum Failure { none, copyHalfWay, removeHalfWay } failure = none;
        // Only the removal of this folder fails; removal of any other item, such as cleanup inside
        // the trash, uses the real operation.
        juce::File original;
        // Records whether the info entry already existed when the copy started; the test expects
        // the entry to be written first in every case.
        bool entryBeforeCopy = false;

        bool rename (const juce::File&, const juce::File&, int& error) override
        {
            // EXDEV is the error a rename across devices gives, so moveToTrash takes its
            // copy-then-remove path.
            error = EXDEV;
            return false;
        }

        bool copy (const juce::File& item, const juce::File& destination) override
        {
            // The entry is looked up under the destination's file name, the name the trash chose
            // for this item.
            entryBeforeCopy = ZephTrash::getTrashFolder().getChildFile ("info/" + destination.getFileName() + ".trashinfo").existsAsFile();

            if (failure != copyHalfWay)
                return FileOperations::copy (item, destination);

            // Copies one.zpr into a new folder and then reports failure whatever happened, leaving
            // a partial copy for moveToTrash to deal with.
            return destination.createDirectory().wasOk() && item.getChildFile ("one.zpr").copyFileTo (destination.getChildFile ("one.zpr"))
                && false;
        }

        bool remove (const juce::File& item) override
        {
            // The removal fails only in removeHalfWay and only for the original folder.
            if (failure != removeHalfWay || item != original)
                return FileOperations::remove (item);

            // Deletes one file and then reports failure, so the original is left partly removed.
            item.getChildFile ("one.zpr").deleteFile();
            return false;
        }
    };

    // gone means the original no longer exists, whole means all of it is still there, and inPart
    // means one.zpr is gone while sub and link remain.
    enum Where { gone, whole, inPart };

    // Failure, result, what is left of the original, whether the trash holds the whole copy
    // with its entry (or nothing at all).
    const struct { OtherFileSystem::Failure failure; bool moved; Where original; bool inTrash; } cases[] {
        { OtherFileSystem::none,          true,  gone,   true },
        { OtherFileSystem::copyHalfWay,   false, whole,  false },
        { OtherFileSystem::removeHalfWay, false, inPart, true },
    };

    for (const auto& c : cases)
    {
        ZephTest::resetHome();
        const auto folder = ZephTest::home().getChildFile ("presets");
        ASSERT_TRUE (writeFile (folder.getChildFile ("one.zpr"), "1"));
        ASSERT_TRUE (writeFile (folder.getChildFile ("sub/two.zpr"), "2"));
        // A relative link to "sub"; the trash copy must hold a link with the same target text, not
        // a copied folder.
        ASSERT_EQ (::symlink ("sub", folder.getChildFile ("link").getFullPathName().toRawUTF8()), 0);

        OtherFileSystem fileSystem;
        fileSystem.failure = c.failure;
        fileSystem.original = folder;
        // The failure's number labels each message, so a failing expectation names its case.
        const auto where = std::to_string ((int) c.failure);

        // A failed copy returns false and leaves the trash empty with the original intact. A
        // failed removal also returns false, but the full copy and its entry stay in the trash
        // beside the partly removed original.
        EXPECT_EQ (ZephTrash::moveToTrash (folder, fileSystem), c.moved) << where;
        EXPECT_TRUE (fileSystem.entryBeforeCopy) << where;

        // The original: gone, untouched, or partly removed.
        EXPECT_EQ (folder.getChildFile ("one.zpr").existsAsFile(), c.original == whole) << where;
        // loadFileAsString gives "" for a missing file, so "" here means sub/two.zpr is gone.
        EXPECT_EQ (folder.getChildFile ("sub/two.zpr").loadFileAsString(), c.original == gone ? "" : "2") << where;
        EXPECT_EQ (folder.getChildFile ("link").isSymbolicLink(), c.original != gone) << where;

        // The trash: the whole copy, links as links, with the entry naming where it came from.
        const auto copy = trash().getChildFile ("files/presets");
        EXPECT_EQ (copy.getChildFile ("one.zpr").loadFileAsString(), c.inTrash ? "1" : "") << where;
        EXPECT_EQ (copy.getChildFile ("sub/two.zpr").loadFileAsString(), c.inTrash ? "2" : "") << where;
        EXPECT_EQ (copy.getChildFile ("link").isSymbolicLink(), c.inTrash) << where;
        EXPECT_EQ (copy.getChildFile ("link").getNativeLinkedTarget(), c.inTrash ? "sub" : "") << where;
        EXPECT_EQ (info ("presets").contains ("\nPath=" + folder.getFullPathName() + "\n"), c.inTrash) << where;
        // Exactly one item, or none, in files and in info, so a failed copy leaves neither a
        // partial folder nor an orphan entry.
        EXPECT_EQ (trash().getChildFile ("files").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), c.inTrash ? 1 : 0) << where;
        EXPECT_EQ (trash().getChildFile ("info").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), c.inTrash ? 1 : 0) << where;
    }
}

//==============================================================================
TEST (AtomicFile, ReplacesInOneStepAndLeavesNothingBehind)
{
    ZephTest::resetHome();
    const auto target = ZephTest::home().getChildFile ("deep/folder/file.zpr");

    // The second, shorter text must replace the first completely; a leftover tail of the longer
    // text would break the equality.
    ASSERT_TRUE (ZephAtomicFile::replaceWithText (target, "first, and longer than the second"));
    ASSERT_TRUE (ZephAtomicFile::replaceWithText (target, "second"));
    EXPECT_EQ (target.loadFileAsString(), "second");

    juce::XmlElement element ("PARAMETERS");
    element.setAttribute ("AHE_ID", 1.5);
    ASSERT_TRUE (ZephAtomicFile::replaceWithXml (target, element));
    // The XML form writes what juce::XmlElement::toString gives for the element.
    EXPECT_EQ (target.loadFileAsString(), element.toString());

    // Only the target remains in its folder after three replacements, so no temporary or backup
    // files are left.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // A name near the system's length limit is written all the same.
    const auto longName = target.getSiblingFile (juce::String::repeatedString ("n", 240) + ".zpr");
    EXPECT_TRUE (ZephAtomicFile::replaceWithText (longName, "long"));
    EXPECT_EQ (longName.loadFileAsString(), "long");
}

TEST (AtomicFile, AFailedWriteKeepsTheOldFile)
{
    ZephTest::resetHome();

    // A folder path through a regular file: no folder can be made there, whoever runs the test.
    const auto plain = ZephTest::home().getChildFile ("plain.zpr");
    ASSERT_TRUE (writeFile (plain, "old"));
    // The parent path runs through a regular file, so the write fails and plain.zpr keeps "old".
    EXPECT_FALSE (ZephAtomicFile::replaceWithText (plain.getChildFile ("keep.zpr"), "new"));
    EXPECT_EQ (plain.loadFileAsString(), "old");

    // A write cut short, as on a full disk: the file-size limit holds for root too. The old
    // content stays and no temporary is left.
    const auto target = ZephTest::home().getChildFile ("folder/keep.zpr");
    ASSERT_TRUE (writeFile (target, "old"));

    struct rlimit saved {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, writing past the limit fails the write call instead of ending the test
    // process.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    // A 2-byte soft limit with the hard limit unchanged, so the saved limit can be put back
    // afterwards.
    const struct rlimit tiny { 2, saved.rlim_max };
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &tiny), 0);
    const bool written = ZephAtomicFile::replaceWithText (target, "new and longer than the limit");
    ::setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (written);
    EXPECT_EQ (target.loadFileAsString(), "old");
    // Only keep.zpr remains, so the cut-short write left no partial file beside it.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // A directory in the way is never replaced.
    const auto dirInTheWay = ZephTest::home().getChildFile ("dir.zpr");
    ASSERT_TRUE (dirInTheWay.getChildFile ("inside").create().wasOk());
    EXPECT_FALSE (ZephAtomicFile::replaceWithText (dirInTheWay, "x"));
    EXPECT_TRUE (dirInTheWay.getChildFile ("inside").existsAsFile());
    // Three entries in the home: plain.zpr, the folder holding keep.zpr, and dir.zpr.
    EXPECT_EQ (ZephTest::home().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 3);
}

//==============================================================================
TEST (AtomicFile, AFileIsWrittenWhereItIsAsWritingIntoItWould)
{
    ZephTest::resetHome();

    // A link: the file it names gets the text, the link stays a link.
    const auto real = ZephTest::home().getChildFile ("library/real.zpr");
    const auto link = ZephTest::home().getChildFile ("favourites/linked.zpr");
    ASSERT_TRUE (writeFile (real, "old"));
    ASSERT_TRUE (link.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (real.createSymbolicLink (link, true));

    // The text reaches real.zpr through the link. The link itself is not swapped for a regular
    // file, and the library folder holds no extra file.
    EXPECT_TRUE (ZephAtomicFile::replaceWithText (link, "new"));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (real.loadFileAsString(), "new");
    EXPECT_EQ (real.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // The file keeps who may read it.
    const auto privateFile = ZephTest::home().getChildFile ("private.zpr");
    ASSERT_TRUE (writeFile (privateFile, "old"));
    ASSERT_EQ (::chmod (privateFile.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (ZephAtomicFile::replaceWithText (privateFile, "new"));
    struct stat info {};
    ASSERT_EQ (::stat (privateFile.getFullPathName().toRawUTF8(), &info), 0);
    // The 0600 mode set before the write must still be in place afterwards.
    EXPECT_EQ (info.st_mode & 07777, 0600u);

    // A file made read-only, in a folder where anyone may rename files: it cannot be opened for
    // writing, so it is kept. Root writes into any file, so the write is made as nobody.
    char pattern[] = "/tmp/zephTesk-shared-XXXXXX";
    ASSERT_NE (::mkdtemp (pattern), nullptr);
    const juce::File shared (pattern);
    // A world-writable folder, so renaming over the file would be allowed there; the test expects
    // the write to be refused anyway because the file itself is read-only.
    ASSERT_EQ (::chmod (pattern, 0777), 0);
    const auto readOnly = shared.getChildFile ("kept.zpr");
    ASSERT_TRUE (readOnly.replaceWithText ("old"));

    const bool asRoot = ::geteuid() == 0;
    const uid_t nobody = 65534;
    if (asRoot)
    {
        // As root the file is handed to nobody, and the effective user is switched before the
        // write so that root's override of file modes does not apply.
        ASSERT_EQ (::chown (readOnly.getFullPathName().toRawUTF8(), nobody, nobody), 0);
    }
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);

    if (asRoot)
    {
        ASSERT_EQ (::seteuid (nobody), 0);
    }
    const bool written = ZephAtomicFile::replaceWithText (readOnly, "new");
    if (asRoot)
    {
        // The effective user returns to root before the checks and the cleanup.
        ASSERT_EQ (::seteuid (0), 0);
    }

    EXPECT_FALSE (written);
    EXPECT_EQ (readOnly.loadFileAsString(), "old");
    // One file in the shared folder: no temporary was left by the refused write.
    EXPECT_EQ (shared.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    shared.deleteRecursively();
}

TEST (SafeXml, RefusesDeclarationsDeepNestingAndOversizedText)
{
    struct Case { juce::String text; bool accepted; };

    // Builds depth levels of <a> elements, such as "<a><a></a></a>" for depth 2.
    const auto nested = [] (int depth) { return repeated ("<a>", depth) + repeated ("</a>", depth); };
    // A document type whose entities expand into one another; any document with declarations must
    // be refused.
    const juce::String laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                                "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>"
                                "<PARAMETERS a=\"&lol2;\"/>";
    // The attribute value alone is maxBytes long, so the whole text is over the size limit.
    const juce::String big = "<PARAMETERS a=\"" + repeated ("x", (int) ZephSafeXml::maxBytes) + "\"/>";

    // The cases cover several rules. Comments and a > or /> inside attribute values are accepted.
    // A doctype is refused in any letter case, and so is an ENTITY inside an element. maxDepth
    // levels of nesting pass and one more is refused. A missing opening bracket and an empty text
    // are both refused.
    const Case cases[] {
        { "<PARAMETERS AHE_ID=\"1.0\"><PARAM id=\"INPUT_ID\" value=\"0.0\"/></PARAMETERS>", true },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SavedParams a=\"x > y\" b='/>'><PARAM/></SavedParams>", true },
        { "<!-- a comment --><PARAMETERS/>", true },
        { laughs, false },
        { "<!doctype PARAMETERS><PARAMETERS/>", false },
        { "<PARAMETERS><!ENTITY x \"y\"></PARAMETERS>", false },
        { nested (ZephSafeXml::maxDepth), true },
        { nested (ZephSafeXml::maxDepth + 1), false },
        { nested (200000), false },
        { big, false },
        { "PARAMETERS/>", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ZephSafeXml::parseText (c.text) != nullptr, c.accepted) << c.text.substring (0, 80);
}

TEST (SafeXml, ADocumentCutShortAnywhereIsRefused)
{
    // As a preset file or a state chunk comes out of an interrupted copy or a damaged project.
    const juce::String whole = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                               "<PARAMETERS INP_SLIDER_ID=\"1\" AHE_ON_OFF_ID=\"1\" AHE_ID=\"12.5\"\r\n"
                               "            fZoomID=\"-40.0\" PresetFile=\"Mine\">\r\n"
                               "  <PARAM id=\"THRESHOLD_ID\" value=\"-20.0\"/>\r\n"
                               "  <PARAM id=\"RATIO_ID\" value=\"7.0\"/>\r\n"
                               "</PARAMETERS>\r\n";
    // Only the trailing CR LF is optional: every prefix up to the final ">" of the closing tag
    // must fail, and every prefix from there on must parse.
    const auto end = whole.trimEnd().length();

    for (int length = 0; length < end; ++length)
        EXPECT_EQ (ZephSafeXml::parseText (whole.substring (0, length)), nullptr) << whole.substring (0, length).getLastCharacters (30);

    for (int length = end; length <= whole.length(); ++length)
        EXPECT_NE (ZephSafeXml::parseText (whole.substring (0, length)), nullptr) << length;
}

TEST (SafeXml, FilesAreReadWithTheSameRules)
{
    ZephTest::resetHome();
    const auto file = ZephTest::home().getChildFile ("p.zpr");

    EXPECT_EQ (ZephSafeXml::parseFile (file), nullptr);
    ASSERT_TRUE (writeFile (file, "<PARAMETERS a=\"1\"><PARAM/></PARAMETERS>"));
    // With the second argument true, only the outer element is returned and its PARAM child is
    // dropped; the default call keeps the child.
    auto outer = ZephSafeXml::parseFile (file, true);
    ASSERT_NE (outer, nullptr);
    EXPECT_EQ (outer->getNumChildElements(), 0);
    EXPECT_EQ (ZephSafeXml::parseFile (file)->getNumChildElements(), 1);

    ASSERT_TRUE (writeFile (file, "<PARAMETERS a=\"" + repeated ("x", (int) ZephSafeXml::maxBytes) + "\"/>"));
    // The size limit applies to files too, and a folder passed as the file reads as null.
    EXPECT_EQ (ZephSafeXml::parseFile (file), nullptr);
    EXPECT_EQ (ZephSafeXml::parseFile (ZephTest::home()), nullptr);
}

TEST (SafeXml, OnlyRegularFilesAreReadAndNeverPastTheCap)
{
    ZephTest::resetHome();
    const auto home = ZephTest::home();

    // A FIFO with a writer waiting to hand over a valid document: a reader that opened it would
    // get the document; the loader must not open it at all.
    const auto fifo = home.getChildFile ("fifo.zpr");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // The writer blocks in open until some reader opens the FIFO, so a loader that opened it would
    // receive this document.
    std::thread writer ([path = fifo.getFullPathName().toStdString()]
    {
        const int fd = ::open (path.c_str(), O_WRONLY);
        if (fd >= 0)
        {
            const char document[] = "<PARAMETERS AHE_ID=\"1.0\"/>";
            [[maybe_unused]] const auto n = ::write (fd, document, sizeof (document) - 1);
            ::close (fd);
        }
    });

    // Makes a link in the home pointing at target; the cases below check that the reader follows
    // the link to a device and still refuses it.
    const auto link = [&] (const char* name, const char* target)
    {
        const auto file = home.getChildFile (name);
        EXPECT_TRUE (juce::File (target).createSymbolicLink (file, true)) << name;
        return file;
    };

    // File, whether it is read.
    const std::pair<juce::File, bool> cases[] {
        { fifo, false },
        { link ("zero.zpr", "/dev/zero"), false },       // a device that never ends
        { link ("null.zpr", "/dev/null"), false },
        { home, false },                                 // a folder
        { link ("status.zpr", "/proc/self/status"), true },   // regular, reporting size 0
    };

    for (const auto& [file, read] : cases)
    {
        juce::MemoryBlock content;
        // Content must be non-empty only for the readable case. For the /proc file this shows that
        // it is read despite its reported size of 0.
        EXPECT_EQ (ZephSafeXml::readRegularFile (file, ZephSafeXml::maxBytes, content), read) << file.getFullPathName();
        EXPECT_EQ (content.getSize() > 0, read) << file.getFullPathName();
    }

    EXPECT_EQ (ZephSafeXml::parseFile (fifo), nullptr);

    // Let the writer go.
    const int reader = ::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    writer.join();
    ::close (reader);

    // The cap: at most limit bytes, one more refuses the file.
    const auto file = home.getChildFile ("sized.zpr");
    ASSERT_TRUE (writeFile (file, "0123456789"));

    // The file is 10 bytes. Limits of 10 and 11 read it whole, while 9 and 0 refuse it rather than
    // truncate it.
    for (auto [limit, read] : { std::pair<juce::int64, bool> { 10, true }, { 11, true }, { 9, false }, { 0, false } })
    {
        juce::MemoryBlock content;
        EXPECT_EQ (ZephSafeXml::readRegularFile (file, limit, content), read) << limit;
        if (read)
        {
            EXPECT_EQ (content.toString(), "0123456789") << limit;
        }
    }
}
