# The game around the engine: the shell, the level select, the menus and the
# level world. The puzzle rules (src/puzzle/rules/) are their own library.
file(GLOB game_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/puzzle/*.cpp)
file(GLOB_RECURSE game_tree_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/src/levelselect/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/menus/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/puzzle/*.cpp)
list(APPEND game_sources ${game_tree_sources})
# Level-data classes that stand on the platform (fonts, assets, the store).
file(GLOB data_game_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/data/game/*.cpp)
list(APPEND game_sources ${data_game_sources})
list(REMOVE_DUPLICATES game_sources)
list(FILTER game_sources EXCLUDE REGEX "/src/puzzle/rules/")
list(REMOVE_ITEM game_sources ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/main.cpp)

add_library(quorvane_game STATIC ${game_sources})
target_include_directories(quorvane_game PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(quorvane_game PUBLIC quorvane_engine quorvane_data)
if(TARGET quorvane_rules)
  target_link_libraries(quorvane_game PUBLIC quorvane_rules)
endif()

add_executable(quorvane ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/main.cpp)
target_link_libraries(quorvane PRIVATE quorvane_game)
# The assets are defined after this file is read: look for them once the
# whole project is configured.
function(quorvane_game_needs_assets)
  if(TARGET quorvane_assets)
    add_dependencies(quorvane quorvane_assets)
  endif()
endfunction()
cmake_language(DEFER CALL quorvane_game_needs_assets)
