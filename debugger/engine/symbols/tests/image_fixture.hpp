// Test images written by pefix into a temporary folder and opened through the factory.
#pragma once

#include "host/cul_os_services.hpp"
#include "images/image_file.hpp"
#include "images/image_file_factory.hpp"
#include "images/module_image.hpp"
#include "pefix.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <memory>
#include <string>

class Image_Fixture : public ::testing::Test {
protected:
  Image_Fixture() : services_(nullptr, IString()), factory_(IString(), &services_) {}
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("h20_images_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    files_.clear();
    std::filesystem::remove_all(folder_);
  }
  std::string path(const std::string &name) const { return (folder_ / name).string(); }
  std::string write(const std::string &name, const pefix::Bytes &bytes) {
    EXPECT_TRUE(pefix::write_file(path(name), bytes));
    return path(name);
  }
  // The image of a fixture, judged by pe_check.py first; the file stays open
  // for the test.
  // Images with deliberately broken values are not judged.
  Module_Image *open(const std::string &name, const pefix::Image &image, bool judged = true) {
    std::string file = write(name, pefix::build(image));
    if (judged) {
      EXPECT_EQ(judge(file, image), 0) << name << " fails pe_check.py";
    }
    return open_file(file);
  }
  // The judge's exit status for a file and the manifest of what it means.
  int judge(const std::string &file, const pefix::Image &image) {
    std::string manifest = file + ".json";
    pefix::Bytes text;
    std::string json = pefix::manifest(image);
    text.assign(json.begin(), json.end());
    EXPECT_TRUE(pefix::write_file(manifest, text));
    std::string command = "/usr/bin/python3 " PE_CHECK " '" + file + "' '" + manifest + "'";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  Module_Image *open_file(const std::string &file) {
    if (loader_ != nullptr)
      files_.emplace_back(loader_->make_file(IString(file), nullptr));
    else
      files_.push_back(factory_.make_owned_file(IString(file), nullptr));
    return files_.back()->module_image();
  }
  Image_File *last_file() const { return files_.back().get(); }

  Win32_OS_Services services_;
  Image_File_Factory factory_;
  // Makes the files instead of the factory when set.
  Image_Loader *loader_ = nullptr;
  std::filesystem::path folder_;
  std::vector<std::unique_ptr<Image_File>> files_;
};

// An image with a code section and a read-only data section.
inline pefix::Image two_sections() {
  pefix::Image image;
  image.sections.push_back({".text", pefix::code, 0, pefix::Bytes(0x80, 0xC3)});
  image.sections.push_back({".rdata", pefix::read_only_data, 0, pefix::Bytes(0x10, 0)});
  image.entry_rva = pefix::Image::rva_of(0) + 0x10;
  return image;
}
