# Fails when BINARY carries the firmware test images (their body marker), or, with
# EXPECT_IMAGES set, when it does not.
file(STRINGS "${BINARY}" hits REGEX "ZIVRA SIMULATOR TEST IMAGE")
list(LENGTH hits n)
if(EXPECT_IMAGES AND n EQUAL 0)
  message(FATAL_ERROR "${BINARY} carries no firmware test images")
elseif(NOT EXPECT_IMAGES AND NOT n EQUAL 0)
  message(FATAL_ERROR "${BINARY} carries firmware test images")
endif()
