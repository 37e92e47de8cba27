
/* Holds the lone symbol GLOBAL-MODULE, zero-terminated, for a table without modules. */
char GLOBAL_MODULE_s[] = {
 /*     0 */	'G','L','O','B','A','L','-','M','O','D','U','L','E',	'\0'};
