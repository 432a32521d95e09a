/* Pushes three values on the x87 stack (valid, zero, infinity), saves the
   unit with fnsave into fpu_image, restores it and stops at its own int3. */
unsigned char fpu_image[108];
double infinity_value = __builtin_inf();

int main(void) {
  __asm__ volatile("fninit\n\t"
                   "fldl infinity_value\n\t"
                   "fldz\n\t"
                   "fld1\n\t"
                   "fnsave fpu_image\n\t"
                   "frstor fpu_image\n\t"
                   "int3\n\t"
                   "fstp %%st(0)\n\t"
                   "fstp %%st(0)\n\t"
                   "fstp %%st(0)\n\t" ::
                       : "memory");
  return 0;
}
