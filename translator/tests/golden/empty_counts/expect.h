
/***********************************************************/
/* Defined constants for the types and values in module Z */
/***********************************************************/


/* type: T of the module: Z */
#define Z_T 0
