
**** Pre-formatted input block for module Payment-Records ****

*******************************************************************************
Item: Payment_Records_Id_Octets_OCTET_STRING
TableIndex: 28
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_File_SEQUENCE_OF
TableIndex: 60
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Batch_SEQUENCE_OF
TableIndex: 100
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE
TableIndex: 116
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_amount_INTEGER
TableIndex: 152
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_check_ref_NULL
TableIndex: 186
BaseType: NULL
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_currency_CharacterString
TableIndex: 218
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_payee_CharacterString
TableIndex: 252
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_account_OCTET_STRING
TableIndex: 286
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_length_tag_OCTET_STRING
TableIndex: 318
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_reference_BOOLEAN
TableIndex: 350
BaseType: BOOLEAN
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_memo_OCTET_STRING
TableIndex: 382
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_notes_OCTET_STRING
TableIndex: 414
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_comment_OCTET_STRING
TableIndex: 446
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_appendix_OCTET_STRING
TableIndex: 478
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_tail_OCTET_STRING
TableIndex: 510
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_extra_OCTET_STRING
TableIndex: 542
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_spare_OCTET_STRING
TableIndex: 574
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Payment_SEQUENCE_unknown_OCTET_STRING
TableIndex: 606
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Trailer_SEQUENCE
TableIndex: 673
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Trailer_SEQUENCE_check_sum_INTEGER
TableIndex: 709
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Trailer_SEQUENCE_rest_SEQUENCE
TableIndex: 743
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Trailer_SEQUENCE_rest_SEQUENCE_flag_BOOLEAN
TableIndex: 779
BaseType: BOOLEAN
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Trailer_SEQUENCE_pad_SEQUENCE
TableIndex: 812
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Trailer_SEQUENCE_pad_SEQUENCE_fill_NULL
TableIndex: 848
BaseType: NULL
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Selector_CHOICE
TableIndex: 858
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Selector_CHOICE_note_OCTET_STRING
TableIndex: 960
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Kinds_ENUMERATED
TableIndex: 993
BaseType: ENUMERATED
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Labels_SET
TableIndex: 1043
BaseType: SET
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Labels_SET_name_CharacterString
TableIndex: 1079
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Payment_Records_Labels_SET_code_CharacterString
TableIndex: 1113
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
