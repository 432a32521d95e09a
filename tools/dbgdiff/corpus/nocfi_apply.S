/* A function written in assembler without call-frame information (no .cfi
   directives, assembled without -g): apply (FN, X) calls FN (X) on a stack
   area of its own, with no frame pointer; a null FN faults inside it. */
	.text
	.globl	apply
	.type	apply, @function
apply:
	pushl	%ebx
	subl	$8, %esp
	movl	16(%esp), %eax
	movl	20(%esp), %ebx
	movl	%ebx, (%esp)
	movl	(%eax), %ecx
	call	*%eax
	addl	$8, %esp
	popl	%ebx
	ret
	.size	apply, .-apply
	.section .note.GNU-stack,"",@progbits
