#include "program_loader.hpp"

Program_Loader::Program_Loader(Engine_Session *session,
                               Program_Model_Root *root)
    : session_(session), root_(root) {}

Program_Loader::~Program_Loader() = default;
