# The main window, its start-up and shutdown, device and display events and dispatch.
zivra_add_test(instance_lock_tests SOURCES instance_lock_test.cpp LIBS zivra_platform zivra_hid_monitor)
