# tests/ mirrors src/: one test program per library, each built once its
# library exists.
if(TARGET quorvane_platform)
  # The window tests ask the X server where the window really is.
  pkg_check_modules(X11_TESTS REQUIRED IMPORTED_TARGET x11)
  quorvane_test(platform DIRS platform LIBS quorvane_platform PkgConfig::X11_TESTS)
endif()
if(TARGET quorvane_engine)
  quorvane_test(engine DIRS engine LIBS quorvane_engine)
endif()
if(TARGET quorvane_data)
  quorvane_test(data DIRS data LIBS quorvane_data)
  if(TARGET test_data)
    # The campaign test reads the shipped level files from the source tree.
    target_compile_definitions(test_data PRIVATE QUORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  endif()
endif()
if(TARGET test_data AND TARGET quorvane-level)
  add_dependencies(test_data quorvane-level) # the level tool's output is tested there
endif()
if(TARGET quorvane_rules)
  quorvane_test(rules DIRS rules LIBS quorvane_rules)
endif()
if(TARGET quorvane_app)
  # The program tests close the game's message box through the X server.
  quorvane_test(game DIRS app menus levelselect puzzle widgets shell LIBS quorvane_app PkgConfig::X11_TESTS)
endif()
if(TARGET test_game AND TARGET quorvane-level)
  add_dependencies(test_game quorvane-level) # the arranger's text goes through the level tool
endif()
if(TARGET quorvane_app AND TARGET quorvane_assets)
  # The game's own path tables say which assets the code asks for.
  quorvane_test(assets DIRS assets LIBS quorvane_app)
  if(TARGET test_assets)
    # The glyph test reads which characters each shipped font file has.
    target_link_libraries(test_assets PRIVATE PkgConfig::PANGO)
    # The text checks read the authored files from the source tree.
    target_compile_definitions(test_assets PRIVATE QUORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  endif()
endif()
# Programs whose tests read the built assets beside them (the shipped
# fonts, texts, pictures and campaign) build them first: built alone, they
# would otherwise find none and skip or fail those tests.
if(TARGET quorvane_assets)
  foreach(program IN ITEMS test_platform test_engine test_game test_assets)
    if(TARGET ${program})
      add_dependencies(${program} quorvane_assets)
    endif()
  endforeach()
endif()
