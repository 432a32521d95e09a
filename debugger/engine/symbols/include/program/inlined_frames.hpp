// The frames a debugger shows for one frame of the stack: the code of each
// inlined call around the frame's code address is a frame of its own,
// innermost first, and the function's own frame comes last.
#pragma once

#include <cstdint>
#include <vector>

class Scope_Node;
class Source_File_Node;
struct Block_Record;

struct Inlined_Frame {
  // The innermost scope of the frame's code: at the code address for the
  // first frame, around the inner frame's inlined call for the others.
  Scope_Node *scope = nullptr;
  // The inlined call this frame is the code of; null for the function's own frame.
  const Block_Record *inlined = nullptr;
  // The call of the next inner frame, where this frame stands; null for the first.
  const Block_Record *calling = nullptr;
  // Its place among the frames of its code, 0 the innermost.
  uint32_t level = 0;
};

// The frames of the code whose innermost scope is SCOPE, innermost first; one
// (SCOPE's own) when no inlined call holds the code, none without a scope.
std::vector<Inlined_Frame> inlined_frames(Scope_Node *scope);

// How many of FRAMES' inlined calls begin at the address, counted from the
// innermost on: a stop there has not entered them yet.
uint32_t inlined_calls_beginning_at(const std::vector<Inlined_Frame> &frames, uint32_t section,
                                    uint32_t offset);

// The innermost scope that is not the code of an inlined call, from SCOPE
// out: the function's own code, or an inlined call's, stops a search for
// names there, as the call's parameters and locals are all it sees.
bool is_inlined_scope(Scope_Node *scope);

// The scope of the function, or of the code of the inlined call, that holds
// SCOPE; null outside any.
Scope_Node *function_scope(Scope_Node *scope);

// The source file of an inlined call in the unit of SCOPE; null when the
// unit does not say.
Source_File_Node *call_file(Scope_Node *scope, const Block_Record &call);
