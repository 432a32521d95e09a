/* Runs a row of simple instructions (those a debugger may carry out itself
   past a breakpoint) ROUNDS times from known registers, then prints the
   data they wrote and what their registers and flags added up to (the
   flags of no sum with the stack's address, which differs between runs). */
#include <stdio.h>

/* The data is not reset between rounds, so the printed words depend on this count. emul_data[7],
   for one, starts at 1 and gains 1 a round: 20 rounds leave 21, printed as 00000015. */
#define ROUNDS 20

/* The assembly names this array by symbol, so it needs external linkage. There %ebp points at
   element 8, and the offsets -4 to -15 reach elements 7 down to 4; elements 8 to 15 are never
   written. Element 4 ends as 7fffff04: its low byte stays, the others take %ah, %al and 0x7f. */
unsigned emul_data[16] = {0x11111111, 0x80000000, 0x7fffffff, 0xfffffffe, 0x01020304, 0x0000ffff,
                          0xdeadbeef, 0x00000001, 0x12345678, 0x87654321, 0xcafebabe, 0x00000010,
                          0x00004e1f, 0xffffffff, 0x55aa55aa, 0x00000000};
unsigned emul_sum;

/* Returns its sum in %eax by the 32-bit C convention, and saves the four registers that a caller
   expects to keep. */
unsigned emul_cases(void);

/* The stack must balance before the final pops: six pushes less two pops leave 16 bytes, which add
   $16 drops, and leave undoes the small frame, which also brings %ebp back to the data. pushf has
   to follow the last cmp directly, since the adds after it overwrite the flags. */
__asm__(".text\n"
        ".globl emul_cases\n"
        "emul_cases:\n"
        "  push %ebp\n"
        "  push %ebx\n"
        "  push %esi\n"
        "  push %edi\n"
        "  mov $emul_data+32, %ebp\n"
        "  mov $0x7fffffff, %eax\n"
        "  mov $0x80000001, %ecx\n"
        "  mov $0x0000000f, %edx\n"
        "  mov $emul_data, %ebx\n"
        "  mov $3, %esi\n"
        "  mov $0xffffffff, %edi\n"
        ".globl emul_first\n"
        "emul_first:\n"
        "  nop\n"
        "  endbr32\n"
        "  nopl 0x0(%eax,%eax,1)\n"
        "  nopl (%eax)\n"
        "  push %ebp\n"
        "  push %esp\n"
        "  push $-1\n"
        "  push $0x12345678\n"
        "  pushl -4(%ebp)\n"
        "  pushl 4(%ebx,%esi,4)\n"
        "  pop %ecx\n"
        "  pop %edx\n"
        "  add $16, %esp\n"
        "  mov %eax, -8(%ebp)\n"
        "  mov -8(%ebp), %edx\n"
        "  movl $0x89abcdef, -12(%ebp)\n"
        "  movb $0x7f, -13(%ebp)\n"
        "  mov %al, -14(%ebp)\n"
        "  mov %ah, -15(%ebp)\n"
        "  mov -12(%ebp), %ch\n"
        "  mov -11(%ebp), %cl\n"
        "  mov $0x5a, %dl\n"
        "  mov $0xa5, %dh\n"
        "  mov $0x01020304, %edi\n"
        "  mov emul_data, %eax\n"
        "  mov %eax, emul_data+4\n"
        "  mov emul_data+8, %edx\n"
        "  mov %ecx, emul_data+12\n"
        "  mov emul_data+1, %al\n"
        "  mov %al, emul_data+2\n"
        "  mov %edx, %esi\n"
        "  mov $3, %esi\n"
        "  lea -12(%ebp), %eax\n"
        "  lea 0x10(,%esi,4), %edx\n"
        "  lea (%ebx,%esi,8), %ecx\n"
        "  mov (%esp), %eax\n"
        "  mov 4(%esp), %edx\n"
        "  mov $0x7fffffff, %eax\n"
        "  add $1, %eax\n"
        "  mov $0xffffffff, %edx\n"
        "  add $1, %edx\n"
        "  sub $1, %edx\n"
        "  cmp $0xffffffff, %edx\n"
        "  add $0x7f, %eax\n"
        "  sub $0x12345678, %eax\n"
        "  add $0x80000000, %eax\n"
        "  cmp $0x1000, %eax\n"
        "  add %edx, %eax\n"
        "  sub %ecx, %eax\n"
        "  cmp %eax, %ecx\n"
        "  add -12(%ebp), %eax\n"
        "  sub -8(%ebp), %edx\n"
        "  cmp -12(%ebp), %eax\n"
        "  sub $0x10, %esp\n"
        "  add $0x10, %esp\n"
        "  push %ebp\n"
        "  mov %esp, %ebp\n"
        "  sub $8, %esp\n"
        "  leave\n"
        "  push %ecx\n"
        "  pop %edi\n"
        "  addl $1, -4(%ebp)\n"
        "  subl $0x7fffffff, -8(%ebp)\n"
        "  cmpl $0x4e1f, -4(%ebp)\n"
        "  add %eax, -12(%ebp)\n"
        "  sub %edx, -8(%ebp)\n"
        "  cmp %ecx, -4(%ebp)\n"
        ".globl emul_last\n"
        "emul_last:\n"
        "  pushf\n"
        "  pop %esi\n"
        "  add %edi, %eax\n"
        "  add %esi, %eax\n"
        "  add %edx, %eax\n"
        "  add %ecx, %eax\n"
        "  add %ebx, %eax\n"
        "  pop %edi\n"
        "  pop %esi\n"
        "  pop %ebx\n"
        "  pop %ebp\n"
        "  ret\n");

int main(void) {
  /* Registers are loaded anew in each call; only emul_data carries over. The unsigned sum wraps
     without harm. */
  for (int round = 0; round < ROUNDS; ++round)
    emul_sum += emul_cases();
  for (int i = 0; i < 16; ++i)
    printf("%08x\n", emul_data[i]);
  /* The sum takes in the address of emul_data, so it compares only between runs that have the
     array at the same place. */
  printf("sum %08x\n", emul_sum);
  return 0;
}
