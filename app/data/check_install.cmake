# Installs the build into a scratch prefix and checks that every desktop file lands where the
# desktop looks for it.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(path IN ITEMS
        bin/filemap
        share/applications/org.filemap.Filemap.desktop
        share/icons/hicolor/scalable/apps/org.filemap.Filemap.svg
        share/metainfo/org.filemap.Filemap.metainfo.xml)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

# Each size's icon in its own folder, a PNG of that many pixels each way (the IHDR chunk's width
# and height, 4 bytes each, from byte 16).
foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
  set(icon "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/org.filemap.Filemap.png")
  if(NOT EXISTS "${icon}")
    message(FATAL_ERROR "no ${size} px icon installed")
  endif()
  file(READ "${icon}" header OFFSET 16 LIMIT 8 HEX)
  math(EXPR expected "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${expected}" 2 -1 digits)
  string(LENGTH "${digits}" length)
  math(EXPR padding "8 - ${length}")
  string(REPEAT "0" ${padding} zeros)
  if(NOT header STREQUAL "${zeros}${digits}${zeros}${digits}")
    message(FATAL_ERROR "the ${size} px icon is not ${size} x ${size}: ${header}")
  endif()
endforeach()

file(READ "${PREFIX}/share/metainfo/org.filemap.Filemap.metainfo.xml" metainfo)
string(FIND "${metainfo}" "version=\"${VERSION}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed metainfo does not carry version ${VERSION}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
