// What a makefile is made from, folded into one line that the batch makefile
// run writes into the makefile. The build driver compares that line with the
// inputs as they are now and starts the makefile generator only when they
// differ: a build with nothing new then costs make's time, not a generator
// run.
#pragma once

#include "mmake_options.hpp"

#include <istring.hpp>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class IPHProjectFile;

namespace makefile_inputs {

// The makefile's full path with "/", for the project's makefile setting.
std::string makefilePath(IPHProjectFile &project);
// The file of makefile records beside it (its base name and ".$mm").
std::string recordFilePath(IPHProjectFile &project);

// The files a records text makes (its targets), in full, with "/".
std::set<std::string> targetsOf(std::string_view records, const std::string &home);

// The files each target of a records text is made from, in the records' order, in full,
// with "/"; the make-only targets (all, SUFFIXES) left out.
std::map<std::string, std::vector<std::string>> dependenciesOf(std::string_view records,
                                                               const std::string &home);

// The records a last run left in the file PATH; empty when there are none.
std::string recordsIn(const std::string &path);

// Dates back each target of the NEW records that the OLD ones made from other files, so that
// make makes it again: make judges by time alone, and a program whose source was removed (its
// object no longer linked) is newer than every file it is made from now. The target itself
// stays, should the next make fail.
void ageChangedTargets(std::string_view old, std::string_view current, const std::string &home);

// Of the project's FILES, those a source type of an action that OPTIONS
// choose matches (a compiler's alternative types counted).
std::vector<std::string> sourceFiles(IPHProjectFile &project, const IPHMMakeOptions &options,
                                     const std::vector<std::string> &files);

// The stored form of a run's OPTIONS, as the fingerprint takes them.
std::string optionsText(const IPHMMakeOptions &options);

// The fingerprint of what a batch run with OPTIONS (its options' text,
// completed from the project) reads: the project file, the options file but
// for the run's own state, the solution, the makefile preference, and the
// names of the project's source FILES less the TARGETS (so that the objects
// a build makes leave it as it was). What is in the sources (an options
// library may read them) is judged by their times: see sourcesOlderThan.
std::string fingerprint(IPHProjectFile &project, const std::string &options,
                        const std::vector<std::string> &files, const std::set<std::string> &targets,
                        uint32_t dependOnMakefile);

// Marks the file of makefile records as made now: a batch run that ended
// well sets its time, also when its text stayed the same, and a source
// changed after that time runs the generator again. False when it cannot.
bool markRecordFile(const std::string &path);

// The makefile line that carries a fingerprint.
std::string line(const std::string &fingerprint);
// TEXT with LINE after its header comment lines, replacing any there.
void insertLine(IString &text, const std::string &line);

// The options of a batch run for PROJECT given GIVEN, completed as the
// front end completes them; the caller frees the result (freeOptions).
IPHMMakeOptions completed(const IString &project, const IPHMMakeOptions &given);

// True when a batch run for PROJECT with GIVEN would write the makefile that
// is there: the makefile is the one the last run stored the time stamp of
// and carries the fingerprint of the inputs as they are now.
bool makefileIsCurrent(IPHProjectFile &project, const IPHMMakeOptions &given);

} // namespace makefile_inputs
