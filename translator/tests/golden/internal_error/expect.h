
/***********************************************************/
/* Defined constants for the types and values in module A */
/***********************************************************/


/* type: T of the module: A */
#define A_T 0
#define A_T_T_SEQUENCE_OF 4
#define A_T_T_SEQUENCE_OF_T_NULL 10
