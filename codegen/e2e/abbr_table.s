# The abbreviation table that the back end's DWARF unit entries name through
# "__abbr_table_1.0": entry 1, a compilation unit without children.
	.section .debug_abbrev,"",@progbits
	.globl "__abbr_table_1.0"
"__abbr_table_1.0":
	.uleb128 1		# abbreviation code
	.uleb128 0x11		# DW_TAG_compile_unit
	.byte 0			# DW_CHILDREN_no
	.uleb128 0x1b, 0x08	# DW_AT_comp_dir, DW_FORM_string
	.uleb128 0x03, 0x08	# DW_AT_name, DW_FORM_string
	.uleb128 0x13, 0x0b	# DW_AT_language, DW_FORM_data1
	.uleb128 0x25, 0x08	# DW_AT_producer, DW_FORM_string
	.uleb128 0x11, 0x01	# DW_AT_low_pc, DW_FORM_addr
	.uleb128 0x12, 0x01	# DW_AT_high_pc, DW_FORM_addr
	.uleb128 0x10, 0x06	# DW_AT_stmt_list, DW_FORM_data4
	.byte 0, 0
	.byte 0			# end of the table
	.section .note.GNU-stack,"",@progbits
