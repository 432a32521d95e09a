# Code patches, the patch manager, triggers, load watches, sections and
# modules, over the scripted back end and images from the fixture builder.
orx_gtest(idsl_patches_tests LABEL debugger
  SOURCES patches_test.cpp
  LIBS idsl_nt_test_support pefix_builder)
