/* IPHMMGEN.CMD: turns makefile records into a GNU make makefile.          */
/*                                                                         */
/* Arguments: the records file, the makefile output and, when given, the   */
/* dependency output. Each may end with one NUL byte, which is dropped.    */
/* Called from a command line the three names come as one string.         */
/*                                                                         */
/* Records: ":TARGET." names, ":DEPENDENCY." with one dependency a line    */
/* ("{dir;dir}name"), ":RULE.{dir}.src.tgt" with its command block,        */
/* ":ACTION." title and ":COMMAND." with one command a line. Commands use  */
/* %s (the source), %|dpfF (its path and base name), %|dpF (its path) and  */
/* %|fF (its base name). A backslash separates the parts of a path, in    */
/* names and commands alike, and is written as a slash.                    */
if arg() = 1 then parse arg records makefile depfile .
else do
  records = arg(1); makefile = arg(2); depfile = ''
  if arg() > 2 then depfile = arg(3)
end
records = dropnul(records); makefile = dropnul(makefile); depfile = dropnul(depfile)
if records = '' | makefile = '' then do
  say 'IPHMMGEN: records file and makefile output must be given'
  return 1
end
if stream(records, 'c', 'query exists') = '' then do
  say 'IPHMMGEN: no records file' records
  return 1
end

out.0 = 0   /* makefile lines */
dep.0 = 0   /* dependency lines */
call emit 'out', '.SUFFIXES:'
state = ''        /* TARGET, DEPENDENCY, RULE, COMMAND */
targets = ''; deps = ''; recipe.0 = 0; isRule = 0; ruleHead = ''
do while chars(records) > 0
  line = linein(records)
  select
    when left(line, 8) = ':TARGET.' then do
      call flush
      targets = substr(line, 9); state = 'TARGET'
    end
    when left(line, 12) = ':DEPENDENCY.' then do
      /* the header's suffix list needs nothing: pattern rules are written */
      state = 'DEPENDENCY'
    end
    when left(line, 6) = ':RULE.' then do
      call flush
      call rulehead substr(line, 7)
      isRule = 1; state = 'RULE'
    end
    when left(line, 8) = ':ACTION.' then do
      call addrecipe '@echo' substr(line, 9)
    end
    when left(line, 9) = ':COMMAND.' then state = 'COMMAND'
    when state = 'DEPENDENCY' then deps = deps fixdep(line)
    when state = 'COMMAND' then call addrecipe macros(slashes(line))
    otherwise nop
  end
end
call flush
call lineout records

call write makefile, 'out'
if depfile <> '' then call write depfile, 'dep'
return 0

/* The NUL that ends an argument of the programming interface.            */
dropnul: procedure
  parse arg text
  if right(text, 1) = '00'x then text = left(text, length(text) - 1)
  return strip(text)

emit: procedure expose out. dep.
  parse arg stem, text
  if stem = 'out' then do; n = out.0 + 1; out.n = text; out.0 = n; end
  else do; n = dep.0 + 1; dep.n = text; dep.0 = n; end
  return

addrecipe: procedure expose recipe.
  parse arg text
  n = recipe.0 + 1; recipe.n = text; recipe.0 = n
  return

/* A rule head "{dir}.src.tgt" or ".src.tgt".                              */
rulehead: procedure expose ruleHead ruleDir
  parse arg head
  ruleDir = ''
  if left(head, 1) = '{' then parse var head '{' ruleDir '}' head
  parse var head '.' src '.' tgt
  ruleHead = '%.'tgt': %.'src
  if ruleDir <> '' then ruleHead = 'vpath %.'src slashes(ruleDir)
  return

/* Writes the record gathered so far.                                     */
flush: procedure expose out. dep. state targets deps recipe. isRule ruleHead ruleDir depfile
  select
    when isRule then do
      call emit 'out', ruleHead
      if ruleDir = '' then
        do i = 1 to recipe.0
          call emit 'out', '09'x || recipe.i
        end
    end
    when targets = '' then nop
    when targets = 'SUFFIXES' then nop
    when targets = 'all' then do
      call emit 'out', '.PHONY: all'
      call emit 'out', 'all:' || deps
    end
    when recipe.0 = 0 & depfile <> '' then call emit 'dep', slashes(targets)':' || deps
    otherwise do
      call emit 'out', slashes(targets)':' || deps
      do i = 1 to recipe.0
        call emit 'out', '09'x || recipe.i
      end
    end
  end
  targets = ''; deps = ''; recipe.0 = 0; isRule = 0; state = ''
  return

/* "{dir;dir}name": the name in the first folder that holds it, else in   */
/* the first folder.                                                      */
fixdep: procedure
  parse arg line
  if left(line, 1) <> '{' then return slashes(line)
  parse var line '{' dirs '}' name
  first = ''
  do while dirs <> ''
    parse var dirs dir ';' dirs
    if dir = '' then iterate
    path = slashes(dir)'/'name
    if first = '' then first = path
    if stream(path, 'c', 'query exists') <> '' then return path
  end
  if first = '' then return slashes(name)
  return first

slashes: procedure
  parse arg text
  return translate(text, '/', '\')

/* The inference macros in GNU make's automatic variables.                */
macros: procedure
  parse arg text
  text = change(text, '%|dpfF', '$(basename $<)')
  text = change(text, '%|dpF', '$(dir $<)')
  text = change(text, '%|fF', '$(notdir $(basename $<))')
  text = change(text, '%s', '$<')
  return text

change: procedure
  parse arg text, old, new
  result = ''
  do forever
    at = pos(old, text)
    if at = 0 then leave
    result = result || left(text, at - 1) || new
    text = substr(text, at + length(old))
  end
  return result || text

write: procedure expose out. dep.
  parse arg file, stem
  call stream file, 'c', 'open write replace'
  if stem = 'out' then
    do i = 1 to out.0
      call lineout file, out.i
    end
  else
    do i = 1 to dep.0
      call lineout file, dep.i
    end
  call lineout file
  return
