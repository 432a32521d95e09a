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
/* names and commands alike, and is written as a slash. A name with a     */
/* blank comes in double quotes; make gets it with its blanks escaped.    */
/* An inline file ("<<" ending a command line, its text, a line starting */
/* with "<<") becomes a variable that make writes to "<target>.rsp" with  */
/* $(file ...) before it runs the command, which names that file.         */
/* With a dependency output, gcc and clang compiles of C and C++ sources  */
/* also write the headers they read (-MMD) to "<target>.d", which the     */
/* dependency output includes; make then rebuilds what includes a header. */
/* Each header is a target of its own there (-MP): a header removed with  */
/* its #include stops no build.                                           */
/* A target whose "<target>.d" is missing (made by hand, say) is made      */
/* again, since nothing tells which headers it read; a "<target>.d" that  */
/* is there is only read (clang writes it after the target). Of another   */
/* compiler of such sources the makefile says, once a run of make, that a */
/* changed header does not make again what includes it.                   */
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
/* Every rule make needs is here: its own pattern rules are cancelled, so   */
/* that make does not look for version-control and web sources of each     */
/* file (the makefile alone, not the makes its commands start).            */
call emit 'out', '%:: %,v'
call emit 'out', '%:: RCS/%,v'
call emit 'out', '%:: RCS/%'
call emit 'out', '%:: s.%'
call emit 'out', '%:: SCCS/s.%'
call emit 'out', '%.c: %.w %.ch'
call emit 'out', '%.tex: %.w %.ch'
/* The parts of the source of a pattern rule, blanks and all: make's     */
/* functions split words at blanks, so blanks are hidden from them.       */
call emit 'out', 'orx_blank := $(subst :, ,:)'
call emit 'out', 'orx_hide = $(subst $(orx_blank),|,$1)'
call emit 'out', 'orx_show = $(subst |,$(orx_blank),$1)'
call emit 'out', 'orx_dpf = $(call orx_show,$(basename $(call orx_hide,$<)))'
call emit 'out', 'orx_dp = $(call orx_show,$(dir $(call orx_hide,$<)))'
call emit 'out', 'orx_f = $(call orx_show,$(notdir $(basename $(call orx_hide,$<))))'
state = ''        /* TARGET, DEPENDENCY, RULE, COMMAND, INLINE */
targets = ''; deps = ''; recipe.0 = 0; isRule = 0; ruleHead = ''
headed. = 0       /* the sources whose pattern rule writes its headers */
inline.0 = 0      /* the variables of inline files, make's text */
inlines = 0; inlineText = ''; inlineCommand = ''
unread = 0        /* whether the target that marks unread headers is declared */
goneNames = ''    /* the removed headers an older list names, made targets */
nodeps = ''       /* the compilers of C-family sources that list no headers */
/* Read whole, then taken a line at a time: a line at a time from the   */
/* file costs a seek and a read each.                                    */
text = charin(records, 1, chars(records))
call stream records, 'c', 'close'
at = 1
do while at <= length(text)
  next = pos('0a'x, text, at)
  if next = 0 then next = length(text) + 1
  line = substr(text, at, next - at)
  at = next + 1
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
      call addrecipe title(substr(line, 9))
    end
    when left(line, 9) = ':COMMAND.' then state = 'COMMAND'
    when state = 'DEPENDENCY' then deps = deps fixdep(line)
    when state = 'INLINE' & left(line, 2) = '<<' then do
      /* the inline file ends; what follows "<<" goes on the command */
      call inlinevar
      rest = strip(substr(line, 3), 'T')
      if rest <> '' then inlineCommand = inlineCommand macros(slashes(rest))
      call addrecipe '$(file >$@.rsp,$('inlineName'))'
      call addrecipe inlineCommand
      state = 'COMMAND'
    end
    when state = 'INLINE' then do
      if inlineText <> '' then inlineText = inlineText || '0a'x
      inlineText = inlineText || slashes(line)
    end
    when state = 'COMMAND' & right(strip(line, 'T'), 2) = '<<' then do
      /* a command with an inline file: "<<" names the response file */
      line = strip(line, 'T')
      inlineCommand = macros(slashes(left(line, length(line) - 2)))'"$@.rsp"'
      inlineText = ''; state = 'INLINE'
    end
    when state = 'COMMAND' then call addrecipe macros(slashes(line))
    otherwise nop
  end
end
call flush
do i = 1 to words(nodeps)
  call emit 'out', '$(info The compiler' change(word(nodeps, i), '$', '$$'),
    'lists no headers it reads: a changed header does not make again what includes it.)'
end

if inline.0 > 0 then do
  /* the variables go before the rules that use them */
  do i = out.0 to 2 by -1
    j = i + inline.0; out.j = out.i
  end
  do i = 1 to inline.0
    j = i + 1; out.j = inline.i
  end
  out.0 = out.0 + inline.0
end
call write makefile, 'out'
if depfile <> '' then call write depfile, 'dep'
return 0

/* The line that shows an action's title: make prints it itself, with   */
/* no process started for it, unless the title holds what make's         */
/* functions would read (parentheses, commas), which echo prints.        */
title: procedure
  parse arg text
  if verify(text, '(),', 'M') > 0 then return '@echo' text
  return '$(info' change(text, '$', '$$')')'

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

/* The text of the inline file just ended as a make variable: a define  */
/* keeps its lines as they are, "$" doubled for make.                   */
inlinevar: procedure expose inline. inlines inlineText inlineName
  inlines = inlines + 1
  inlineName = 'orx_inline_'inlines
  text = 'define' inlineName || '0a'x || change(inlineText, '$', '$$') || '0a'x || 'endef'
  n = inline.0 + 1; inline.n = text; inline.0 = n
  return

addrecipe: procedure expose recipe.
  parse arg text
  n = recipe.0 + 1; recipe.n = text; recipe.0 = n
  return

/* A rule head "{dir}.src.tgt" or ".src.tgt".                              */
rulehead: procedure expose ruleHead ruleDir ruleSrc
  parse arg head
  ruleDir = ''
  if left(head, 1) = '{' then parse var head '{' ruleDir '}' head
  parse var head '.' src '.' tgt
  ruleSrc = src
  ruleHead = '%.'tgt': %.'src
  if ruleDir <> '' then ruleHead = 'vpath %.'src slashes(ruleDir)
  return

/* Writes the record gathered so far.                                     */
flush: procedure expose out. dep. state targets deps recipe. isRule ruleHead ruleDir ruleSrc,
  depfile headed. unread nodeps goneNames
  select
    when isRule then do
      call emit 'out', ruleHead
      if ruleDir = '' then
        do i = 1 to recipe.0
          line = recipe.i
          if depfile <> '' & cfamily(ruleSrc) then line = headers(line, '$@')
          if line <> recipe.i then headed.ruleSrc = 1
          call emit 'out', '09'x || line
        end
    end
    when targets = '' then nop
    when targets = 'SUFFIXES' then nop
    when targets = 'all' then do
      call emit 'out', '.PHONY: all'
      call emit 'out', 'all:' || deps
    end
    when recipe.0 = 0 & depfile <> '' then do
      call emit 'dep', names(targets)':' || deps
      /* made by a pattern rule, which may have written its headers */
      ext = suffix(firstmake(deps))
      if headed.ext then call readheaders firstname(targets)
      else call emit 'dep', '-include' makename(firstname(targets)'.d')
    end
    otherwise do
      call emit 'out', names(targets)':' || deps
      target = slashes(firstname(targets))
      written = 0
      do i = 1 to recipe.0
        line = recipe.i
        if depfile <> '' & cfamily(suffix(firstmake(deps))) then do
          with = headers(line, target)
          if with <> line then written = 1
          line = with
        end
        call emit 'out', '09'x || line
      end
      if written then call readheaders target
    end
  end
  targets = ''; deps = ''; recipe.0 = 0; isRule = 0; state = ''
  return

/* The headers TARGET read, from its "<target>.d"; without that file the  */
/* target is made again.                                                  */
readheaders: procedure expose dep. unread goneNames
  parse arg target
  name = makename(slashes(target)); list = makename(slashes(target)'.d')
  if \ unread then do
    call emit 'dep', '.PHONY: orx_headers_unread'
    unread = 1
  end
  call emit 'dep', '-include' list
  call emit 'dep', name': $(if $(wildcard' list'),,orx_headers_unread)'
  call gone slashes(target)'.d'
  return

/* The headers a list written without -MP names that are gone: targets of */
/* their own, as -MP makes them, so that a removed header stops no build. */
gone: procedure expose dep. goneNames
  parse arg file
  if stream(file, 'c', 'query exists') = '' then return
  text = charin(file, 1, chars(file))
  call stream file, 'c', 'close'
  text = translate(change(text, '\'|| '0a'x, ' '), '   ', '0a0d09'x)
  at = pos(': ', text)
  if at = 0 then return
  text = substr(text, at + 2)
  do i = 1 to words(text)
    name = word(text, i)
    if right(name, 1) = ':' | right(name, 1) = '\' then iterate
    if wordpos(name, goneNames) > 0 then iterate
    if stream(name, 'c', 'query exists') <> '' then iterate
    goneNames = goneNames name
    call emit 'dep', name':'
  end
  return

/* "{dir;dir}name": the name in the first folder that holds it, else in   */
/* the first folder.                                                      */
fixdep: procedure
  parse arg line
  if left(line, 1) <> '{' then return makename(unquote(line))
  parse var line '{' dirs '}' name
  name = unquote(name)
  first = ''
  do while dirs <> ''
    parse var dirs dir ';' dirs
    dir = unquote(dir)
    if dir = '' then iterate
    path = dir'/'name
    if first = '' then first = path
    if stream(slashes(path), 'c', 'query exists') <> '' then return makename(path)
  end
  if first = '' then return makename(name)
  return makename(first)

/* A name without the double quotes around it.                            */
unquote: procedure
  parse arg text
  text = strip(text)
  if length(text) >= 2 & left(text, 1) = '"' & right(text, 1) = '"' then
    text = substr(text, 2, length(text) - 2)
  return text

/* A file name as make reads it in a target or prerequisite list.         */
makename: procedure
  parse arg text
  text = change(slashes(text), '$', '$$')
  text = change(text, '#', '\#')
  return change(text, ' ', '\ ')

/* The blank-separated names of a target line, quoted ones kept whole.    */
names: procedure
  parse arg text
  result = ''
  do while strip(text) <> ''
    text = strip(text, 'L')
    if left(text, 1) = '"' then do
      parse var text '"' name '"' text
    end
    else parse var text name text
    result = result makename(name)
  end
  return strip(result)

/* The first name of a target line, without its double quotes.          */
firstname: procedure
  parse arg text
  text = strip(text, 'L')
  if left(text, 1) = '"' then parse var text '"' name '"' .
  else parse var text name .
  return name

/* The suffix of a make name, its escapes left in.                        */
suffix: procedure
  parse arg name
  name = translate(name, '/', '\')
  at = lastpos('.', name)
  if at = 0 | at < lastpos('/', name) then return ''
  return substr(name, at + 1)

cfamily: procedure
  parse arg ext
  return wordpos(ext, 'c cc cp cpp cxx c++ C CC CPP CXX') > 0

/* A compile by gcc or clang (any prefix or version) that writes no       */
/* dependencies yet, with the options that write the headers it reads to  */
/* TARGET.d, named for make as TARGET.                                    */
headers: procedure expose nodeps
  parse arg line, target
  program = strip(word(line, 1), 'B', '"')
  program = substr(program, lastpos('/', program) + 1)
  if pos(' -M', line) > 0 then return line
  if \ isgcc(program) then do
    if program <> '' & left(program, 1) <> '$' & left(program, 1) <> '@' then
      if wordpos(program, nodeps) = 0 then nodeps = nodeps program
    return line
  end
  if wordpos('-c', line) = 0 then return line
  return line '-MMD -MP -MF "'target'.d" -MQ "'target'"'

isgcc: procedure
  parse arg name
  at = lastpos('-', name)
  if at > 0 then if datatype(substr(name, at + 1), 'W') then name = left(name, at - 1)
  name = substr(name, lastpos('-', name) + 1)
  return wordpos(name, 'gcc g++ cc c++ clang clang++') > 0

/* The first name of a prerequisite list, whose blanks are escaped.      */
firstmake: procedure
  parse arg text
  text = strip(text, 'L')
  do i = 1 to length(text)
    if substr(text, i, 1) = ' ' & i > 1 then if substr(text, i - 1, 1) <> '\' then
      return left(text, i - 1)
  end
  return text

slashes: procedure
  parse arg text
  return translate(text, '/', '\')

/* The inference macros in GNU make's variables, in double quotes unless */
/* the command has them in double quotes already.                         */
macros: procedure
  parse arg text
  text = quotedchange(text, '%|dpfF', '$(orx_dpf)')
  text = quotedchange(text, '%|dpF', '$(orx_dp)')
  text = quotedchange(text, '%|fF', '$(orx_f)')
  return quotedchange(text, '%s', '$<')

quotedchange: procedure
  parse arg text, old, new
  result = ''
  do forever
    at = pos(old, text)
    if at = 0 then leave
    result = result || left(text, at - 1)
    if countstr('"', result) // 2 = 0 then result = result || '"'new'"'
    else result = result || new
    text = substr(text, at + length(old))
  end
  return result || text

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
  /* one write of the whole text */
  text = ''
  if stem = 'out' then
    do i = 1 to out.0
      text = text || out.i || '0a'x
    end
  else
    do i = 1 to dep.0
      text = text || dep.i || '0a'x
    end
  call charout file, text
  call stream file, 'c', 'close'
  return
