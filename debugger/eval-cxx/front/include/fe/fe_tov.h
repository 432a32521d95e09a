// The object-model support as the rest of the front end sees it. While the object model is off no
// class has object-model data.
#pragma once

namespace orx::fe {

class FeClassType;
struct FeTovClassData;

// The class's object-model data, or null.
FeTovClassData *feTovClassData(const FeClassType &cls);
// The object-model name of a class with object-model data (null when it has none).
const char *feTovClassName(const FeTovClassData &data);

} // namespace orx::fe
