/* ModB as a compiled-in C data file, written as the table translator writes
   it; see datbuilder.h for the same module as a module file. */
#include "zeled.h"

char ModB_s[] = {
 /*     0 */	'G','L','O','B','A','L','-','M','O','D','U','L','E','\0',
 /*    14 */	'M','o','d','B','\0',
 /*    19 */	'B','i','n','t','\0',
 /*    24 */	'I','N','T','E','G','E','R','\0',
 /*    32 */	'H','i','d','d','e','n','\0',
 /*    39 */	'B','O','O','L','E','A','N','\0',
 /*    47 */	'b','v','a','l','\0',
 /*    52 */	'T','a','b','\0',
 /*    56 */	'l','o','w','e','r','\0',
 /*    62 */	'N','U','L','L',	'\0'};

mtok ModB_tbl[] = {
/* type: Bint */
  /* index:    0 */ 2, 0, 19, 0, 
  /* index:    4 */ 3, 0, 24, 0, 10, 0, 
/* type: Hidden */
  /* index:   10 */ 2, 0, 32, 0, 
  /* index:   14 */ 7, 0, 39, 0, 
/* value: bval */
  /* index:   18 */ 39, 0, 47, 0, 32, 0, 40, 0, 
  /* index:   26 */ 3, 0, 24, 0, 32, 0, 
  /* index:   32 */ 32, 0, 0, 0, 7, 0, 0, 0, 
/* table: Tab */
  /* index:   40 */ 30, 0, 52, 0, 46, 0, 
/* type: lower */
  /* index:   46 */ 2, 0, 56, 0, 
  /* index:   50 */ 8, 0, 62, 0, 
  0};

tbldex ModB_sym[] = {
 
  0,
  10,
  40,
  18,
  46};

struct berexp ModB_exp[] = { 
	{19, 0}	/* Bint */
	};

struct moddef ModB_m = {
	&ModB_s[14],	/* module name addr */
	NULL,	/* ptr to obj id for module */
	ModB_s,	/* symbol table addr */
	implicit,	/* default tagging */
	ModB_tbl,	/* metatable */
	54,	/* metatable size */
	5,	/* number of types and values */
	ModB_sym,	/* addr of type/val table */
	0,	/* number of imports */
	NULL,  	/* imports */
	1,	/* number of exports */
	ModB_exp,	/* exports */
	NULL};	/* next moddef structure */
