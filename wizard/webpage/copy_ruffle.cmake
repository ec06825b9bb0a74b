# cmake -DFROM=<package folder> -DTO=<data folder>/ruffle -P copy_ruffle.cmake
# Copies Ruffle's runtime files (no source maps, no package files).
if(NOT EXISTS ${FROM}/ruffle.js)
  message(FATAL_ERROR "Ruffle is not installed in ${FROM}: run scripts/setup (it runs \"npm ci\" there)")
endif()
file(GLOB files ${FROM}/ruffle.js ${FROM}/core.ruffle.*.js ${FROM}/*.wasm ${FROM}/LICENSE_MIT ${FROM}/LICENSE_APACHE)
file(MAKE_DIRECTORY ${TO})
file(COPY ${files} DESTINATION ${TO})
