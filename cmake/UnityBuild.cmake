# The sources a unity build (DUALMIND_UNITY_BUILD) compiles each on its own: their names at file
# scope meet a name of another file of the same target. Given per target, as paths from the top of
# the tree; targets this build does not have are passed over. Renaming the helper instead is as
# good, and then the file leaves this list.
function(dualmind_unity_alone target)
  if(NOT TARGET ${target})
    return()
  endif()
  list(TRANSFORM ARGN PREPEND "${CMAKE_SOURCE_DIR}/")
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

dualmind_unity_alone(game game/Interface/PreviewInterface.cpp game/Interface/SelectorItem.cpp)
dualmind_unity_alone(app app/Screens/SettingsScreen.cpp)
dualmind_unity_alone(app_page app/Screens/SettingsScreen.cpp)
dualmind_unity_alone(stats_server server/NetworkList.cpp)
dualmind_unity_alone(content_check tools/content/PackFiles.cpp)
dualmind_unity_alone(engine_tests tests/engine/json/MapperTest.cpp)
dualmind_unity_alone(sdl_tests tests/sdl/render/ImageTest.cpp)
dualmind_unity_alone(sdl_tests tests/sdl/render/RendererTest.cpp tests/sdl/render/ShareCardTest.cpp)
dualmind_unity_alone(server_tests tests/server/ProxyClusterTest.cpp tests/server/ProcessTest.cpp)
dualmind_unity_alone(e2e_tests tests/e2e/ProgramTest.cpp)
dualmind_unity_alone(reliability_tests tests/reliability/HostilePeerTest.cpp)
