/* Stack probes for large stack allocations: each touches every page of the
   new area from the top down, so that the guard page is met in order.
   Both take the size pushed before the call and take it off the stack;
   they keep every register but eax.
   __stackprobe1 also lowers esp by the size (a constant allocation);
   __stackprobe2 leaves that to its caller. */
        .text
        .globl  __stackprobe1
        .type   __stackprobe1, @function
__stackprobe1:
        pushl   %ecx
        pushl   %edx
        movl    12(%esp), %eax          /* the size */
        leal    16(%esp), %edx          /* the caller's esp before the push */
        movl    %edx, %ecx
        subl    %eax, %ecx              /* the caller's new esp */
1:      subl    $4096, %edx
        cmpl    %ecx, %edx
        jb      2f
        testl   %eax, (%edx)
        jmp     1b
2:      testl   %eax, (%ecx)
        /* esp moves before anything is left below it (a signal frame would
           overwrite it): the return goes through eax. */
        movl    8(%esp), %eax
        popl    %edx
        xchgl   %ecx, (%esp)
        popl    %esp
        jmp     *%eax
        .size   __stackprobe1, . - __stackprobe1

        .globl  __stackprobe2
        .type   __stackprobe2, @function
__stackprobe2:
        pushl   %ecx
        pushl   %edx
        movl    12(%esp), %eax
        leal    16(%esp), %edx
        movl    %edx, %ecx
        subl    %eax, %ecx
1:      subl    $4096, %edx
        cmpl    %ecx, %edx
        jb      2f
        testl   %eax, (%edx)
        jmp     1b
2:      testl   %eax, %eax              /* size 0: nothing to touch */
        jz      3f
        testl   %eax, (%ecx)
3:      popl    %edx
        popl    %ecx
        ret     $4
        .size   __stackprobe2, . - __stackprobe2

        .section .note.GNU-stack,"",@progbits
