# The program ended by a signal: it is started as a process of its own.
if(TARGET zivra-dsp-demo)
  zivra_add_test(demo_signals_tests SOURCES demo_signals_test.cpp)
  target_compile_definitions(demo_signals_tests PRIVATE ZIVRA_DEMO_PROGRAM="$<TARGET_FILE:zivra-dsp-demo>")
  add_dependencies(demo_signals_tests zivra-dsp-demo)
endif()
