// What another program may do to the open file between the read and the save, done by another
// process, and what the check before a save makes of it.
#include "mapping/save_check.h"

#include <cstdlib>

#include "mapped_file_test.h"
#include "whole_strings.h"

namespace filemap::testing {
namespace {

using SaveCheckTest = MappedFileTest;

// A failed command ends just this helper, not the calling test, which goes on to its own checks
// with the failure recorded.
void run_elsewhere(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(SaveCheckTest, AsksWhenAnotherProcessChangedOrReplacedTheFile) {
  struct Case {
    const char* what;
    const char* command;  // run by /bin/sh with $F the file's path, $D its folder
    SaveRisk risk;
  };
  // The rewrite in place keeps the length, so the old date set by touch makes the modification
  // time differ even when the write falls within the same clock tick. The last three cases leave
  // the open file's text alone and change what its name leads to.
  const Case cases[] = {
      {"nothing changed", "true", SaveRisk::kNone},
      {"appended to", "printf more >> \"$F\"", SaveRisk::kChangedSinceReading},
      {"cut short", "truncate -s 2 \"$F\"", SaveRisk::kChangedSinceReading},
      {"rewritten in place, same length",
       "printf XYZ | dd of=\"$F\" conv=notrunc status=none && touch -d 2001-01-01 \"$F\"",
       SaveRisk::kChangedSinceReading},
      {"renamed over", "printf new > \"$D/new\" && mv \"$D/new\" \"$F\"",
       SaveRisk::kNameLeadsElsewhere},
      {"deleted", "rm \"$F\"", SaveRisk::kNameLeadsElsewhere},
      {"renamed away", "mv \"$F\" \"$D/moved\"", SaveRisk::kNameLeadsElsewhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, since some commands delete the file or move it away.
    const TempFolder place;
    const std::string path = place.write("file", "the text");
    MappedFileState s;
    ASSERT_TRUE(open_file(s, path).has_value());
    ASSERT_EQ(create_mapping(s).outcome, CreateMappingOutcome::kCreated);
    ASSERT_EQ(map_and_read(s), "the text");
    ASSERT_TRUE(s.read_from.has_value());

    // The variables are set in the same shell that runs the command, so it can use them
    // unexported. The single quotes need a path without a quote in it.
    run_elsewhere("F='" + path + "' D='" + place.path() + "'; " + c.command);

    // Eight is the length of "the text", the text that would be written back.
    EXPECT_EQ(risk_of_saving(s, s.read_from, 8), c.risk);
    close_all(s);
  }
}

TEST_F(SaveCheckTest, TextFromAnotherFileAsksAndTypedTextDoesNot) {
  open_mapped("first", "first");
  ASSERT_TRUE(map_and_read(state).has_value());
  const Handle first = state.FileHandle;
  // Copied before the second open, as the version that belongs to the text rather than to the file
  // now open.
  const std::optional<FileVersion> from_first = state.read_from;
  ASSERT_TRUE(open_file(state, folder.write("second", "second")).has_value());

  EXPECT_EQ(risk_of_saving(state, from_first, 5), SaveRisk::kTextFromAnotherFile);
  // Without a source version the text came from no file, so there is nothing to compare it with.
  EXPECT_EQ(risk_of_saving(state, std::nullopt, 5), SaveRisk::kNone);
  EXPECT_EQ(risk_of_saving(state, from_first, 0), SaveRisk::kNone) << "writes nothing";
  close(first);
}

TEST_F(SaveCheckTest, NoFileToWriteMeansNothingToAsk) {
  const std::string path = open_mapped("text");
  ASSERT_TRUE(map_and_read(state).has_value());
  const std::optional<FileVersion> source = state.read_from;
  close_all(state);
  // With the file still open a deleted name would be a risk, as in the cases above; after
  // close_all it no longer matters.
  ASSERT_EQ(unlink(path.c_str()), 0);

  EXPECT_EQ(risk_of_saving(state, source, 4), SaveRisk::kNone);
}

TEST_F(SaveCheckTest, OwnSaveIsTheNewVersion) {
  open_mapped("text");
  ASSERT_TRUE(map_and_read(state).has_value());
  ASSERT_EQ(save_text(state, "longer text"), SaveOutcome::kWritten);

  // The save does not update read_from, which still describes the four bytes that were read. A
  // caller must take the version from the descriptor after a save, or its own write looks like
  // someone else's change.
  EXPECT_EQ(risk_of_saving(state, state.read_from, 11), SaveRisk::kChangedSinceReading);
  EXPECT_EQ(risk_of_saving(state, version_of_descriptor(state.FileHandle), 11), SaveRisk::kNone);
}

}  // namespace
}  // namespace filemap::testing
