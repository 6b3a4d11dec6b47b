# WebAssembly through Debian's emscripten package. Its own CMake platform file does the work; this
# file only finds it, so that the preset does not carry a path that differs between machines.
set(_dualmind_emscripten_root "$ENV{EMSCRIPTEN_ROOT}")
if(NOT _dualmind_emscripten_root)
  find_program(_dualmind_emcc emcc)
  if(_dualmind_emcc)
    # /usr/bin/emcc is a link into the package's folder; follow it to find the platform file.
    get_filename_component(_dualmind_emcc_real "${_dualmind_emcc}" REALPATH)
    get_filename_component(_dualmind_emscripten_root "${_dualmind_emcc_real}" DIRECTORY)
  endif()
endif()
if(NOT EXISTS "${_dualmind_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
  set(_dualmind_emscripten_root /usr/share/emscripten)
endif()
if(NOT EXISTS "${_dualmind_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "emscripten is not installed (scripts/install-deps.sh installs it)")
endif()
include("${_dualmind_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
