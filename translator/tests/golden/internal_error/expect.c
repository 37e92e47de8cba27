
char A_s[] = {
 /*     0 */	'G','L','O','B','A','L','-','M','O','D','U','L','E','\0',
 /*    14 */	'A','\0',
 /*    16 */	'T','\0',
 /*    18 */	'B',	'\0'};

mtok A_tbl[] = {
/* type: T */
  /* index:    0 */ 2, 0, 16, 0, 
  /* index:    4 */ 12, 0, 16, 0, 14, 0, 
  /* index:   10 */ 8, 0, 16, 0, 
  0};

tbldex A_sym[] = {
 
  0};

struct berimp A_imp[] = { 
	{18, 16, NULL, 0}	/* B.T */
	};

struct moddef A_m = {
	&A_s[14],	/* module name addr */
	NULL,	/* ptr to obj id for module */
	A_s,	/* symbol table addr */
	implicit,	/* default tagging */
	A_tbl,	/* metatable */
	14,	/* metatable size */
	1,	/* number of types and values */
	A_sym,	/* addr of type/val table */
	1,	/* number of imports */
	A_imp,	/* imports */
	0,	/* number of exports */
	NULL,  	/* exports */
	NULL};	/* next moddef structure */
