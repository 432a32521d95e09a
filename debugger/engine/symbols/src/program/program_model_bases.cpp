/*
 * Hands the image file over to the unit table, while the image, program and model stay plain
 * pointers.
 */
#include "program/program_model_bases.hpp"

#include "images/image_file.hpp"

Module_Model_Base::Module_Model_Base(std::unique_ptr<Image_File> file, Executable_Image *image,
                                     Program_Model *model, Debuggee_Program *program)
    : unit_table_(std::move(file), image), program_(program), model_(model) {}
