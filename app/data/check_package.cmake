# Builds the Debian package into a scratch folder and checks it as apt and dpkg see it: what it
# installs, that its dependencies come from the linked libraries, and that apt would install it.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${OUT}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${output}")
endif()
set(deb "${OUT}/filemap_${VERSION}_amd64.deb")
if(NOT EXISTS "${deb}")
  message(FATAL_ERROR "no ${deb}: ${output}")
endif()

execute_process(COMMAND dpkg-deb --contents "${deb}" OUTPUT_VARIABLE contents COMMAND_ERROR_IS_FATAL ANY)
foreach(path IN ITEMS
        ./usr/bin/filemap
        ./usr/share/applications/org.filemap.Filemap.desktop
        ./usr/share/icons/hicolor/16x16/apps/org.filemap.Filemap.png
        ./usr/share/icons/hicolor/256x256/apps/org.filemap.Filemap.png
        ./usr/share/icons/hicolor/scalable/apps/org.filemap.Filemap.svg
        ./usr/share/metainfo/org.filemap.Filemap.metainfo.xml)
  string(FIND "${contents}" " ${path}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${path}:\n${contents}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb --field "${deb}" Package Version Architecture Depends
                OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
foreach(expected IN ITEMS "Package: filemap" "Version: ${VERSION}" "libgtkmm-4.0-0 (>= "
                          "libgtk-4-1 (>= " "libc6 (>= "
                          "fonts-liberation2")
  string(FIND "${fields}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package's fields lack \"${expected}\":\n${fields}")
  endif()
endforeach()

# A simulation takes no lock and changes nothing; it fails when a dependency cannot be had.
execute_process(COMMAND apt-get install --simulate --yes "${deb}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "apt would not install the package:\n${output}")
endif()
string(FIND "${output}" "Inst filemap " at)
if(at EQUAL -1)
  message(FATAL_ERROR "apt's simulation does not install filemap:\n${output}")
endif()
file(REMOVE_RECURSE "${OUT}")
