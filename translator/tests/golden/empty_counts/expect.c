
char Z_s[] = {
 /*     0 */	'G','L','O','B','A','L','-','M','O','D','U','L','E','\0',
 /*    14 */	'Z','\0',
 /*    16 */	'T',	'\0'};

mtok Z_tbl[] = {
/* type: T */
  /* index:    0 */ 2, 0, 16, 0, 
  0};

tbldex Z_sym[] = {
};

struct moddef Z_m = {
	&Z_s[14],	/* module name addr */
	NULL,	/* ptr to obj id for module */
	Z_s,	/* symbol table addr */
	explicit,	/* default tagging */
	Z_tbl,	/* metatable */
	4,	/* metatable size */
	0,	/* number of types and values */
	Z_sym,	/* addr of type/val table */
	0,	/* number of imports */
	NULL,  	/* imports */
	0,	/* number of exports */
	NULL,  	/* exports */
	NULL};	/* next moddef structure */
