# cmake -DFROM=<package folder>[;<package folder>...] -DTO=<data folder>/ruffle -P copy_ruffle.cmake
# Copies Ruffle's runtime files (no source maps, no package files) from the
# first folder that holds them. The folders hold the same pinned release
# (the configure step compares the lock files).
foreach(dir IN LISTS FROM)
  if(EXISTS ${dir}/ruffle.js)
    set(found ${dir})
    break()
  endif()
endforeach()
if(NOT found)
  message(FATAL_ERROR "Ruffle is not installed in ${FROM}: run scripts/setup (it runs \"npm ci\" there)")
endif()
file(GLOB files ${found}/ruffle.js ${found}/core.ruffle.*.js ${found}/*.wasm ${found}/LICENSE_MIT ${found}/LICENSE_APACHE)
file(MAKE_DIRECTORY ${TO})
file(COPY ${files} DESTINATION ${TO})
