// The fixture of the operations' tests: a temporary folder and a state that is closed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "mapping/mapped_file.h"
#include "probes.h"

namespace filemap::testing {

class MappedFileTest : public ::testing::Test {
 protected:
  void TearDown() override { close_all(state); }

  // A file of these bytes, opened and with its mapping made; gives the file's path.
  std::string open_mapped(std::string_view bytes, const std::string& name = "file") {
    std::string path = folder.write(name, bytes);
    EXPECT_TRUE(open_file(state, path).has_value());
    EXPECT_EQ(create_mapping(state).outcome, CreateMappingOutcome::kCreated);
    return path;
  }

  TempFolder folder;
  MappedFileState state;
};

}  // namespace filemap::testing
