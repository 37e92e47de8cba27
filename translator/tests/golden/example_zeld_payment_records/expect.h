
/***********************************************************/
/* Defined constants for the types and values in module Payment-Records */
/***********************************************************/


/* type: Id-Octets of the module: Payment-Records */
#define Payment_Records_Id_Octets 0
#define Payment_Records_Id_Octets_OCTET_STRING 28

/* type: Payment-File of the module: Payment-Records */
#define Payment_Records_Payment_File 32
#define Payment_Records_Payment_File_SEQUENCE_OF 60

/* type: Batch of the module: Payment-Records */
#define Payment_Records_Batch 72
#define Payment_Records_Batch_SEQUENCE_OF 100

/* type: Payment of the module: Payment-Records */
#define Payment_Records_Payment 112
#define Payment_Records_Payment_SEQUENCE 116
#define Payment_Records_Payment_SEQUENCE_amount_INTEGER 152
#define Payment_Records_Payment_SEQUENCE_check_ref_NULL 186
#define Payment_Records_Payment_SEQUENCE_currency_CharacterString 218
#define Payment_Records_Payment_SEQUENCE_payee_CharacterString 252
#define Payment_Records_Payment_SEQUENCE_account_OCTET_STRING 286
#define Payment_Records_Payment_SEQUENCE_length_tag_OCTET_STRING 318
#define Payment_Records_Payment_SEQUENCE_reference_BOOLEAN 350
#define Payment_Records_Payment_SEQUENCE_memo_OCTET_STRING 382
#define Payment_Records_Payment_SEQUENCE_notes_OCTET_STRING 414
#define Payment_Records_Payment_SEQUENCE_comment_OCTET_STRING 446
#define Payment_Records_Payment_SEQUENCE_appendix_OCTET_STRING 478
#define Payment_Records_Payment_SEQUENCE_tail_OCTET_STRING 510
#define Payment_Records_Payment_SEQUENCE_extra_OCTET_STRING 542
#define Payment_Records_Payment_SEQUENCE_spare_OCTET_STRING 574
#define Payment_Records_Payment_SEQUENCE_unknown_OCTET_STRING 606

/* type: Trailer of the module: Payment-Records */
#define Payment_Records_Trailer 645
#define Payment_Records_Trailer_SEQUENCE 673
#define Payment_Records_Trailer_SEQUENCE_check_sum_INTEGER 709
#define Payment_Records_Trailer_SEQUENCE_rest_SEQUENCE 743
#define Payment_Records_Trailer_SEQUENCE_rest_SEQUENCE_flag_BOOLEAN 779
#define Payment_Records_Trailer_SEQUENCE_pad_SEQUENCE 812
#define Payment_Records_Trailer_SEQUENCE_pad_SEQUENCE_fill_NULL 848

/* type: Selector of the module: Payment-Records */
#define Payment_Records_Selector 854
#define Payment_Records_Selector_CHOICE 858
#define Payment_Records_Selector_CHOICE_note_OCTET_STRING 960

/* type: Kinds of the module: Payment-Records */
#define Payment_Records_Kinds 965
#define Payment_Records_Kinds_ENUMERATED 993

/* type: Labels of the module: Payment-Records */
#define Payment_Records_Labels 1015
#define Payment_Records_Labels_SET 1043
#define Payment_Records_Labels_SET_name_CharacterString 1079
#define Payment_Records_Labels_SET_code_CharacterString 1113

/* value: record-id of the module: Payment-Records */
#define Payment_Records_record_id 1120

/* value: trailer-id of the module: Payment-Records */
#define Payment_Records_trailer_id 1138

/* value: unique-id of the module: Payment-Records */
#define Payment_Records_unique_id 1156

/* value: marker-id of the module: Payment-Records */
#define Payment_Records_marker_id 1174

/* value: prefix3 of the module: Payment-Records */
#define Payment_Records_prefix3 1192

/* value: prefix2 of the module: Payment-Records */
#define Payment_Records_prefix2 1212
