# The game around the engine, one folder a floor, from the top: app/ (start-up
# and the game object that creates the screens), the screens (menus/,
# levelselect/, puzzle/), widgets/, and shell/ (the services every screen
# uses). The puzzle rules (src/puzzle/rules/) are their own library.
set(game_dirs app menus levelselect puzzle widgets shell)
set(game_sources)
foreach(dir IN LISTS game_dirs)
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/${dir}/*.cpp)
  list(APPEND game_sources ${found})
endforeach()
list(REMOVE_ITEM game_sources ${CMAKE_CURRENT_SOURCE_DIR}/src/app/main.cpp)

add_library(quorvane_game STATIC ${game_sources})
target_include_directories(quorvane_game PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(quorvane_game PUBLIC quorvane_engine quorvane_data)
if(TARGET quorvane_rules)
  target_link_libraries(quorvane_game PUBLIC quorvane_rules)
endif()

add_executable(quorvane ${CMAKE_CURRENT_SOURCE_DIR}/src/app/main.cpp)
target_link_libraries(quorvane PRIVATE quorvane_game)
# The assets are defined after this file is read: look for them once the
# whole project is configured.
function(quorvane_game_needs_assets)
  if(TARGET quorvane_assets)
    add_dependencies(quorvane quorvane_assets)
  endif()
endfunction()
cmake_language(DEFER CALL quorvane_game_needs_assets)
