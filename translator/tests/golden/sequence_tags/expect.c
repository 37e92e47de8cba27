
char M_s[] = {
 /*     0 */	'G','L','O','B','A','L','-','M','O','D','U','L','E','\0',
 /*    14 */	'M','\0',
 /*    16 */	'T','\0',
 /*    18 */	'S','E','Q','U','E','N','C','E','\0',
 /*    27 */	'a','\0',
 /*    29 */	'I','N','T','E','G','E','R','\0',
 /*    37 */	'b','\0',
 /*    39 */	'B','O','O','L','E','A','N','\0',
 /*    47 */	'c','\0',
 /*    49 */	'I','\0',
 /*    51 */	'v','\0',
 /*    53 */	'I','M','P','L','I','C','I','T','\0',
 /*    62 */	'E','X','P','L','I','C','I','T',	'\0'};

mtok M_tbl[] = {
/* type: T */
  /* index:    0 */ 2, 0, 16, 0, 
  /* index:    4 */ 11, 0, 18, 0, 0, 0, 88, 0, 
  /* index:   12 */ 15, 0, 22, 0, 
  /* index:   16 */ 3, 0, 27, 0, 22, 0, 
  /* index:   22 */ 15, 0, 54, 0, 
  /* index:   26 */ 0, 0, 37, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 54, 0, 0, 0, 
  /* index:   50 */ 7, 0, 39, 0, 
  /* index:   54 */ 15, 0, 88, 0, 
  /* index:   58 */ 1, 0, 47, 0, 0, 0, 0, 0, 1, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 88, 0, 0, 0, 
  /* index:   82 */ 3, 0, 29, 0, 88, 0, 
  /* index:   88 */ 18, 
/* type: I */
  /* index:   89 */ 2, 0, 49, 0, 
  /* index:   93 */ 3, 0, 29, 0, 99, 0, 
/* value: v */
  /* index:   99 */ 39, 0, 51, 0, 113, 0, 121, 0, 
  /* index:  107 */ 3, 0, 29, 0, 113, 0, 
  /* index:  113 */ 32, 0, 0, 0, 5, 0, 0, 0, 
  0};

tbldex M_sym[] = {
 
  89,
  0,
  99};

struct berexp M_exp[] = { 
	{16, 0}	/* T */
	};

struct moddef M_m = {
	&M_s[14],	/* module name addr */
	NULL,	/* ptr to obj id for module */
	M_s,	/* symbol table addr */
	explicit,	/* default tagging */
	M_tbl,	/* metatable */
	121,	/* metatable size */
	3,	/* number of types and values */
	M_sym,	/* addr of type/val table */
	0,	/* number of imports */
	NULL,  	/* imports */
	1,	/* number of exports */
	M_exp,	/* exports */
	NULL};	/* next moddef structure */
