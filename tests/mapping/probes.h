// Small probes of descriptors and mappings, beside the real files of the tests.
#pragma once

#include <cstddef>
#include <string>

#include "tests/support/temp_folder.h"

namespace filemap::testing {

std::string all_nonzero_bytes();
bool is_open_descriptor(int fd);
// The number the next new descriptor gets: unchanged by an operation that leaks none.
int lowest_free_descriptor();
bool is_mapped(const void* address, std::size_t length);
std::size_t page_size();

}  // namespace filemap::testing
