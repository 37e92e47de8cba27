
char My_Mod_s[] = {
 /*     0 */	'G','L','O','B','A','L','-','M','O','D','U','L','E','\0',
 /*    14 */	'M','y','-','M','o','d','\0',
 /*    21 */	'Z','e','t','a','-','T','y','p','e','\0',
 /*    31 */	'S','E','Q','U','E','N','C','E','\0',
 /*    40 */	'a','\0',
 /*    42 */	'S','E','Q','U','E','N','C','E',' ','O','F','\0',
 /*    54 */	'I','N','T','E','G','E','R','\0',
 /*    62 */	'b','\0',
 /*    64 */	'B','O','O','L','E','A','N','\0',
 /*    72 */	'A','l','p','h','a','\0',
 /*    78 */	'I','M','P','L','I','C','I','T','\0',
 /*    87 */	'B','I','T',' ','S','T','R','I','N','G','\0',
 /*    98 */	'O','t','h','e','r','\0',
 /*   104 */	'E','x','t','\0',
 /*   108 */	'a','l','p','h','a','\0',
 /*   114 */	'i','t','\'','s',' ','"','q','"',' ','\\',' ','o','k','\0',
 /*   128 */	'C','h','o','i','c','e','-','T','\0',
 /*   137 */	'C','H','O','I','C','E','\0',
 /*   144 */	'x','\0',
 /*   146 */	'N','U','L','L',	'\0'};

mtok My_Mod_tbl[] = {
/* type: Zeta-Type */
  /* index:    0 */ 2, 0, 21, 0, 
  /* index:    4 */ 11, 0, 31, 0, 0, 0, 42, 0, 
  /* index:   12 */ 15, 0, 34, 0, 
  /* index:   16 */ 12, 0, 40, 0, 34, 0, 
  /* index:   22 */ 12, 0, 42, 0, 34, 0, 
  /* index:   28 */ 3, 0, 54, 0, 34, 0, 
  /* index:   34 */ 15, 0, 42, 0, 
  /* index:   38 */ 7, 0, 62, 0, 
  /* index:   42 */ 18, 
/* type: Alpha */
  /* index:   43 */ 2, 0, 72, 0, 
  /* index:   47 */ 0, 0, 78, 0, 2, 0, 0, 0, 3, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 77, 0, 0, 0, 
  /* index:   71 */ 9, 0, 87, 0, 77, 0, 
/* type: Choice-T */
  /* index:   77 */ 2, 0, 128, 0, 
  /* index:   81 */ 4, 0, 137, 0, 107, 0, 
  /* index:   87 */ 5, 0, 95, 0, 
  /* index:   91 */ 8, 0, 144, 0, 
  /* index:   95 */ 5, 0, 107, 0, 
  /* index:   99 */ 24, 0, 104, 0, 98, 0, 104, 0, 
  /* index:  107 */ 6, 
/* value: alpha */
  /* index:  108 */ 39, 0, 108, 0, 122, 0, 127, 0, 
  /* index:  116 */ 23, 0, 72, 0, 43, 0, 
  /* index:  122 */ 36, 2, 4, 171, 192, 
/* table: Other */
  /* index:  127 */ 30, 0, 98, 0, 146, 0, 
  /* index:  133 */ 31, 0, 146, 0, 
  /* index:  137 */ 33, 3, 42, 134, 72, 
  /* index:  142 */ 38, 13, 114, 0, 
  0};

tbldex My_Mod_sym[] = {
 
  43,
  77,
  127,
  0,
  108};

struct berimp My_Mod_imp[] = { 
	{98, 104, NULL, 0}	/* Other.Ext */,
	{98, 104, NULL, 0}	/* Other.Ext */
	};

struct berexp My_Mod_exp[] = { 
	{72, 43}	/* Alpha */,
	{104, 0}	/* Ext */
	};

struct moddef My_Mod_m = {
	&My_Mod_s[14],	/* module name addr */
	NULL,	/* ptr to obj id for module */
	My_Mod_s,	/* symbol table addr */
	implicit,	/* default tagging */
	My_Mod_tbl,	/* metatable */
	146,	/* metatable size */
	5,	/* number of types and values */
	My_Mod_sym,	/* addr of type/val table */
	2,	/* number of imports */
	My_Mod_imp,	/* imports */
	2,	/* number of exports */
	My_Mod_exp,	/* exports */
	NULL};	/* next moddef structure */

mtok Other_tbl[] = {
/* type: Ext */
  /* index:    0 */ 2, 0, 104, 0, 
  /* index:    4 */ 3, 0, 54, 0, 10, 0, 
  0};

tbldex Other_sym[] = {
 
  0};

struct berexp Other_exp[] = { 
	{104, 0}	/* Ext */
	};

struct moddef Other_m = {
	&My_Mod_s[98],	/* module name addr */
	NULL,	/* ptr to obj id for module */
	My_Mod_s,	/* symbol table addr */
	explicit,	/* default tagging */
	Other_tbl,	/* metatable */
	10,	/* metatable size */
	1,	/* number of types and values */
	Other_sym,	/* addr of type/val table */
	0,	/* number of imports */
	NULL,  	/* imports */
	1,	/* number of exports */
	Other_exp,	/* exports */
	NULL};	/* next moddef structure */
