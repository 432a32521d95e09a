// The declarations of the run-time type descriptors that typeid refers to.
#pragma once

namespace orx::fe {

class FeClassType;
class FeDecl;
class FeType;

// The extended descriptor declaration of TYPE: the global "__extended_type_infoXT" + its code +
// "_" of the class "eti_cplusplus", declared once per code (types of one code share it).
const FeDecl *feExtendedTypeInfoDecl(FeType *type);
// The classes "eti_cplusplus" and "type_info": the program's own when it declared them, else
// incomplete classes the front end declares at file level.
FeClassType *feEtiClass();
FeClassType *feTypeInfoClass();
// Whether CLS declares every member the run time reads from a descriptor.
bool feEtiClassHasMembers(FeClassType *cls);

// The object "__vft13eti_cplusplus9type_info", the virtual-function table of "type_info": the file
// scope's declaration of the name, else an array of unknown bound of virtual-function table
// entries declared there.
const FeDecl *feTypeInfoVtableDecl();
// The table names of "type_info": the one declared here and the object model's.
const char *feTypeInfoVtableName();
const char *feTovTypeInfoVtableName();

// The class of one entry of a virtual-function table, "__vftyp": the file scope's class of that
// name when the program has declared one, else null.
FeClassType *feVtableEntryClass();
// The class above; without one, the front end's own (made once): the function's address
// "__faddr" and the displacement "__tdisp" to add to the object pointer.
FeClassType *feDeclareVtableEntryClass();
// The made types are cleared: the front end's own class is made again on its next use.
void feVtableEntryClassForget();

} // namespace orx::fe
