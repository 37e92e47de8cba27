
/***********************************************************/
/* Defined constants for the types and values in module M */
/***********************************************************/


/* type: T of the module: M */
#define M_T 0
#define M_T_SEQUENCE 4
#define M_T_SEQUENCE_a_INTEGER 16
#define M_T_SEQUENCE_b_BOOLEAN 50
#define M_T_SEQUENCE_c_EXPLICIT 58
#define M_T_SEQUENCE_c_INTEGER 82

/* type: I of the module: M */
#define M_I 89
#define M_I_INTEGER 93

/* value: v of the module: M */
#define M_v 99
#define M_v_INTEGER 107
