// Writing a whole buffer to a descriptor, the one loop the program and its benchmarks share.
#pragma once

#include <cstddef>
#include <string_view>

namespace filemap {

// Goes on after short writes and interrupted calls. Returns how many bytes went in: fewer than
// bytes.size() when the descriptor took no more, with errno saying why (ENOSPC for a write that
// took nothing, which means there is no room).
[[nodiscard]] std::size_t write_all(int fd, std::string_view bytes);

}  // namespace filemap
