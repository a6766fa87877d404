// The pieces behind the Linux dialogs: the portal's file URIs turned into
// paths, the filters' glob patterns, what our own dialog lists of a
// folder, and its content off screen where the files change under it.
#include "filedialog/FileDialogView.h"
#include "filedialog/FileListView.h"
#include "filedialog/FileUri.h"
#include "filedialog/FolderListing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace zelvar::filedialog;
namespace fs = std::filesystem;

TEST(FileUri, LocalFileUrisBecomePathsAndEverythingElseNothing)
{
    struct Case
    {
        const char* uri;
        std::optional<std::string> path;
    };
    // Worked example: in "Caixa%202", "%20" decodes to a space and the following '2' stays
    // literal, giving "Caixa 2".
    const Case cases[] = {
        {"file:///home/ana/cab.wav", "/home/ana/cab.wav"},
        {"file:///home/ana/Caixa%202/cab%201.wav", "/home/ana/Caixa 2/cab 1.wav"},
        {"file:///tmp/Fr%C3%BChling%20%E2%80%93%20V30.flac", "/tmp/Frühling – V30.flac"},
        {"file:///tmp/%23%25%3f%3F.wav", "/tmp/#%??.wav"},
        // Bytes that are no UTF-8 are a file name all the same.
        {"file:///tmp/%FF%FE.wav", "/tmp/\xFF\xFE.wav"},
        {"FILE://LOCALHOST/tmp/a.wav", "/tmp/a.wav"},
        {"file:/tmp/a.wav", "/tmp/a.wav"},
        {"file:///", "/"},
        {"file://studio/tmp/a.wav", std::nullopt},
        {"file://localhost.example/tmp/a.wav", std::nullopt},
        {"https://example.org/a.wav", std::nullopt},
        {"/tmp/a.wav", std::nullopt},
        {"file:", std::nullopt},
        {"file://", std::nullopt},
        {"file:tmp/a.wav", std::nullopt},
        {"file:///tmp/a%00.wav", std::nullopt},
        {"file:///tmp/a%2.wav", std::nullopt},
        {"file:///tmp/a%zz.wav", std::nullopt},
        {"file:///tmp/a.wav%", std::nullopt},
        {"file:///tmp/a.wav#frag", std::nullopt},
        {"", std::nullopt},
    };
    // Streaming the URI into the failure message shows which row of the table failed.
    for (const auto& c : cases)
        EXPECT_EQ(pathFromFileUri(c.uri), c.path) << c.uri;
}

TEST(FileNameFilter, GlobsMatchWholeNamesWithoutRegardToCase)
{
    struct Case
    {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.wav", "cab.wav", true},      {"*.wav", "CAB.WAV", true},       {"*.wav", "cab.wav.txt", false},
        {"*.wav", ".wav", true},         {"*.wav", "cabwav", false},       {"*.aif", "cab.aiff", false},
        {"cab_??.wav", "cab_12.wav", true}, {"cab_??.wav", "cab_1.wav", false}, {"*", "", true},
        {"*.*", "noext", false},         {"a*b*c", "aXXbYYbZZc", true},    {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "acb", false},         {"*é*", "Café.wav", true},        {"", "a", false},
        {"**.wav", "x.wav", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameFilter::globMatches(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;

    // A filter built with no groups matches every name.
    EXPECT_TRUE(FileNameFilter().matches("anything.txt"));
    // The patterns of all groups count together: "x.aif" passes through the second group only, and
    // "x.FLAC" passes through the first group without regard to case.
    const FileNameFilter audio({{"Audio", {"*.wav", "*.flac"}}, {"Aiff", {"*.aif"}}});
    EXPECT_TRUE(audio.matches("x.FLAC"));
    EXPECT_TRUE(audio.matches("x.aif"));
    EXPECT_FALSE(audio.matches("x.txt"));
}

// Builds a fresh folder holding two visible folders and one hidden folder, files of mixed
// extension and case, one hidden file, and three symlinks. One link goes to a folder, one to a
// file, and one is dangling. TearDown removes the whole tree.
class AFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the XXXXXX in place, so the template must be a writable array rather
        // than a pointer to a literal.
        char pattern[] = "/tmp/zelvar-listing-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* folder : {"Cabs 10", "cabs 2", ".hidden folder"})
            fs::create_directory(root / folder);
        for (const char* file : {"b.WAV", "a 10.wav", "a 9.flac", "notes.txt", ".hidden.wav"})
            std::ofstream(root / file) << "x";
        fs::create_symlink(root / "cabs 2", root / "link to cabs");
        fs::create_symlink(root / "b.WAV", root / "link to b.wav");
        // "gone.wav" is never created, so this link dangles.
        fs::create_symlink(root / "gone.wav", root / "broken.wav");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // A trailing "/" marks folders, so the expected lists can tell folders and files apart.
    std::vector<std::string> names(const FolderListing& listing)
    {
        std::vector<std::string> out;
        for (const auto& e : listing.entries)
            out.push_back(e.name + (e.isFolder ? "/" : ""));
        return out;
    }
    fs::path root;
};

TEST_F(AFolder, FoldersFirstThenFilteredFilesInNaturalOrder)
{
    const FileNameFilter audio({{"Audio files", {"*.wav", "*.flac"}}});
    // The third argument is false: hidden entries stay out and the filter applies. "cabs 2" sorts
    // before "Cabs 10" because the order ignores case and compares numbers by value. The link to a
    // folder is listed among the folders. The dangling "broken.wav" appears in neither listing.
    const auto listing = listFolder(root.string(), audio, false);
    ASSERT_TRUE(listing.readable);
    EXPECT_EQ(names(listing), (std::vector<std::string>{"cabs 2/", "Cabs 10/", "link to cabs/", "a 9.flac",
                                                         "a 10.wav", "b.WAV", "link to b.wav"}));

    // With true, hidden entries appear and the filter no longer applies, so "notes.txt" shows up
    // too.
    const auto all = listFolder(root.string(), audio, true);
    EXPECT_EQ(names(all), (std::vector<std::string>{".hidden folder/", "cabs 2/", "Cabs 10/", "link to cabs/",
                                                     ".hidden.wav", "a 9.flac", "a 10.wav", "b.WAV", "link to b.wav",
                                                     "notes.txt"}));

    const auto missing = listFolder((root / "nothing here").string(), audio, false);
    EXPECT_FALSE(missing.readable);
    EXPECT_TRUE(missing.entries.empty());
    EXPECT_FALSE(listFolder((root / "b.WAV").string(), audio, false).readable);
}

TEST_F(AFolder, PathsAndWhereToStart)
{
    // parentFolder ignores a trailing slash, and the root has no parent, so it gives the empty
    // string.
    EXPECT_EQ(parentFolder("/home/ana/IRs"), "/home/ana");
    EXPECT_EQ(parentFolder("/home/ana/IRs/"), "/home/ana");
    EXPECT_EQ(parentFolder("/home"), "/");
    EXPECT_EQ(parentFolder("/"), "");
    EXPECT_EQ(childPath("/", "tmp"), "/tmp");
    EXPECT_EQ(childPath("/tmp", "a b.wav"), "/tmp/a b.wav");
    EXPECT_EQ(lastElement("/tmp/a b.wav"), "a b.wav");

    const std::string home = homeFolder();
    // startFolder resolves ".." and drops the trailing slash. For a missing path it falls back to
    // the nearest existing ancestor; for a file it gives the file's folder. An empty or relative
    // path gives the home folder.
    EXPECT_EQ(startFolder(root.string() + "/cabs 2/../Cabs 10/"), root.string() + "/Cabs 10");
    EXPECT_EQ(startFolder(root.string() + "/gone/deeper"), root.string());
    EXPECT_EQ(startFolder(root.string() + "/b.WAV"), root.string());
    EXPECT_EQ(startFolder(""), home);
    EXPECT_EQ(startFolder("relative/path"), home);
}

TEST_F(AFolder, OurDialogStartsOnAGivenFileAndSurvivesFilesThatGo)
{
    zelvar::filedialog::FileDialogRequest request;
    // The request names a file, not a folder: the view opens the file's folder and selects that
    // file.
    request.folder = (root / "a 10.wav").string();
    request.filters = {{"Audio files", {"*.wav", "*.flac"}}};
    int finished = 0;
    std::optional<std::string> answer;
    FileDialogView view(VSTGUI::CRect(0, 0, 600, 420), request, [&](std::optional<std::string> path) {
        ++finished;
        answer = std::move(path);
    });
    // Assumes selected() is a valid row index, which every check below relies on.
    const auto selectedName = [&] { return view.list()->rows()[static_cast<size_t>(view.list()->selected())].name; };
    EXPECT_EQ(view.folder(), root.string());
    EXPECT_EQ(selectedName(), "a 10.wav");

    // A letter jumps to the next entry starting with it, round and round.
    VSTGUI::VstKeyCode b;
    // An uppercase 'B' still finds "b.WAV", so the jump ignores case. Pressing it again stays
    // there because only one entry starts with b.
    b.character = 'B';
    view.onKeyDown(b);
    EXPECT_EQ(selectedName(), "b.WAV");
    view.onKeyDown(b);
    EXPECT_EQ(selectedName(), "b.WAV");
    VSTGUI::VstKeyCode l;
    // From "b.WAV" the next entry starting with 'l' is "link to b.wav". The next press wraps round
    // from the end of the list to "link to cabs", which sorts among the folders.
    l.character = 'l';
    view.onKeyDown(l);
    EXPECT_EQ(selectedName(), "link to b.wav");
    view.onKeyDown(l);
    EXPECT_EQ(selectedName(), "link to cabs");

    // A folder or a file that went after the listing was read: the dialog
    // stays where it is and says so.
    const auto rowOf = [&](const std::string& name) {
        // Gives -1 when no row carries that name.
        const auto& rows = view.list()->rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name)
                return static_cast<int>(i);
        return -1;
    };
    // Both entries are removed after the listing was read, so their rows are still present when
    // activated.
    fs::remove(root / "link to cabs");
    fs::remove(root / "b.WAV");
    view.activate(rowOf("link to cabs"));
    EXPECT_EQ(view.folder(), root.string());
    EXPECT_NE(view.status().find("cannot be opened"), std::string::npos) << view.status();
    view.activate(rowOf("b.WAV"));
    EXPECT_NE(view.status().find("no longer there"), std::string::npos) << view.status();
    // Neither failed activation calls the completion callback.
    EXPECT_EQ(finished, 0);

    // Escape ends it once.
    VSTGUI::VstKeyCode escape;
    // onKeyDown returns 1 for the handled Escape. The second Escape and the later activation must
    // not call the callback again, so the count stays at 1 and the answer at nullopt.
    escape.virt = VSTGUI::VKEY_ESCAPE;
    EXPECT_EQ(view.onKeyDown(escape), 1);
    view.onKeyDown(escape);
    view.activate(rowOf("a 9.flac"));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(answer, std::nullopt);
}

} // namespace
