// Records of the project window's file container.
#include "iph_file.hpp"
#include "iph_project_window.hpp"
#include "iph_tool.hpp"

#include <iphexcpt.hpp>
#include <iphmsg.hpp>
#include <iphtrace.hpp>

#include <algorithm>
#include <string>

namespace {

constexpr const char *kContainerObjComponent = "IPHContainerObj";

} // namespace

IPHContainerObj::IPHContainerObj(IPHFile *file) : IContainerObject(file->name().data()) {
  IPHTrace trace("IPHContainerObj::IPHContainerObj(IPHFile*)", 3, kContainerObjComponent);
  GetDetails(file);
}

IPHContainerObj::IPHContainerObj(const IString &text, const IPointerHandle &icon)
    : IContainerObject(text.data(), icon), name_(text), isFolder_(true) {
  IPHTrace trace("IPHContainerObj::IPHContainerObj(IString,const IPointerHandle&)", 3,
                 "IPHContainerDir");
  setFieldText(IPHColumnElement::nameField, text.str());
}

void IPHContainerObj::GetDetails(IPHFile *file) {
  IPHTrace trace("IPHContainerObj::GetDetails(IPHFile*)", 3, kContainerObjComponent);
  file_ = file;
  name_ = file->name();
  if (!file->writeDateTime(&writeDate_, &writeTime_)) {
    writeDate_ = IDate::today();
    writeTime_ = ITime::now();
  }
  size_ = file->size();
  extension_ = file->extension();
  attributes_ = file->getAttributeString();
  fullName_ = file->fullName();
  if (!file->accessDateTime(&accessDate_, &accessTime_)) {
    accessDate_ = IDate::today();
    accessTime_ = ITime::now();
  }
  // A file that gives no creation stamp shows the empty fields.
  const bool created = file->creationDateTime(&creationDate_, &creationTime_);
  location_ = file->location();
  hostness_ = IPHMessageText(file->isHost() ? 84 : 85);
  isFolder_ = false;
  // A type whose icon library cannot be loaded shows no icon.
  try {
    setIcon(file->icon());
  } catch (const IException &) {
    trace.write("no icon for " + fullName_);
    setIcon(IPointerHandle());
  }

  using F = IPHColumnElement;
  setFieldText(F::nameField, name_.str());
  setFieldText(F::writeDateField, writeDate_.asString().str());
  setFieldText(F::writeTimeField, writeTime_.asString().str());
  // The model joins folders and names with a backslash; the columns show "/".
  const auto shown = [](std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  };
  setFieldText(F::fullNameField, shown(fullName_.str()));
  setFieldText(F::extensionField, extension_.str());
  setFieldText(F::creationDateField, created ? creationDate_.asString().str() : std::string());
  setFieldText(F::creationTimeField, created ? creationTime_.asString().str() : std::string());
  setFieldText(F::accessDateField, accessDate_.asString().str());
  setFieldText(F::accessTimeField, accessTime_.asString().str());
  setFieldText(F::attributesField, attributes_.str());
  setFieldText(F::locationField, shown(location_.str()));
  setFieldText(F::sizeField, IString(size_).str());
  setFieldText(F::hostnessField, hostness_.str());
}

void IPHContainerObj::processOpen(IPHProjectWindow &, IPHProject::Ptr project) {
  IPHTrace trace("IPHContainerObj::processOpen(IPHProjectWindow&,IPHProject::Ptr)", 3,
                 kContainerObjComponent);
  IPHFileTool *tool = file_ != nullptr ? file_->defaultTool() : nullptr;
  if (tool == nullptr)
    ITHROW(IPHNotFoundError(IPHMessageText(16413, fullName_.data()).data(), 0));
  tool->run(project, *file_, project->defaultDir());
}

IDate IPHContainerObj::dateOf(IPHColumnElement::RecordField field) const {
  switch (field) {
  case IPHColumnElement::creationDateField:
    return creationDate_;
  case IPHColumnElement::accessDateField:
    return accessDate_;
  default:
    return writeDate_;
  }
}

ITime IPHContainerObj::timeOf(IPHColumnElement::RecordField field) const {
  switch (field) {
  case IPHColumnElement::creationTimeField:
    return creationTime_;
  case IPHColumnElement::accessTimeField:
    return accessTime_;
  default:
    return writeTime_;
  }
}
