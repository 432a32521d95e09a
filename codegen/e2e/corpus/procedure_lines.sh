# Shared by the shape checks that compare where lines fall in a procedure,
# sourced with the object's disassembly in `dump`:
#   body PROC          the procedure's lines
#   line PROC PATTERN  the number of its first line matching PATTERN
body() {
  echo "$dump" | awk -v p="<$1>:" '$2 == p { on = 1; next } on && /^[0-9a-f]+ </ { on = 0 } on'
}
line() { body "$1" | grep -nE "$2" | head -1 | cut -d: -f1; }
