# What the WebAssembly build stands on instead of the system's libraries. The system's
# /usr/include must stay off its include path (glibc's headers break the wasm C library), so the
# header-only libraries the engine uses are copied into a folder of this build and reached from
# there. Everything else comes from the browser: Fetch, Web Audio through OpenAL, the page's canvas.
set(DUALMIND_WEB_INCLUDE "${CMAKE_BINARY_DIR}/include")
set(DUALMIND_NLOHMANN_DIR "/usr/include/nlohmann" CACHE PATH "nlohmann-json's headers, copied into the web build")
set(DUALMIND_FMT_DIR "/usr/include/fmt" CACHE PATH "fmt's headers, copied into the web build (header-only mode)")
foreach(lib_dir IN ITEMS "${DUALMIND_NLOHMANN_DIR}" "${DUALMIND_FMT_DIR}")
  if(NOT EXISTS "${lib_dir}")
    message(FATAL_ERROR "${lib_dir} is missing (scripts/install-deps.sh installs nlohmann-json3-dev and libfmt-dev)")
  endif()
  get_filename_component(lib_name "${lib_dir}" NAME)
  file(COPY "${lib_dir}/" DESTINATION "${DUALMIND_WEB_INCLUDE}/${lib_name}")
endforeach()

add_library(nlohmann_json INTERFACE)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${DUALMIND_WEB_INCLUDE}")

add_library(fmt INTERFACE)
add_library(fmt::fmt ALIAS fmt)
target_include_directories(fmt SYSTEM INTERFACE "${DUALMIND_WEB_INCLUDE}")
target_compile_definitions(fmt INTERFACE FMT_HEADER_ONLY=1)

# Threads are not used on the web: work that runs on a worker natively runs inline there.
add_library(Threads::Threads INTERFACE IMPORTED)
