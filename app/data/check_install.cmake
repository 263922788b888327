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
        share/icons/hicolor/32x32/apps/org.filemap.Filemap.png
        share/metainfo/org.filemap.Filemap.metainfo.xml)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(READ "${PREFIX}/share/metainfo/org.filemap.Filemap.metainfo.xml" metainfo)
string(FIND "${metainfo}" "version=\"${VERSION}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed metainfo does not carry version ${VERSION}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
