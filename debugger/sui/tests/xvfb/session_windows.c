/* What the session's windows show and keep: a long, a double and a string
   of 60 characters, and a recursion five calls deep with a local. */
long total = 1234567890L;
double ratio = 3.14159265358979;
const char *phrase = "Sixty characters long, this string shows whole in its column";

int depth(int n) {
  int here = n * 10;
  if (n == 1)
    return here;
  return depth(n - 1) + here;
}

int main(void) {
  int result = depth(5);
  total += result;
  return result == 0;
}
